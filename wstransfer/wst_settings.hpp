// Settings of kez_wstransfer, given by the build (see CMakeLists.txt).
#pragma once

#ifndef KEZ_NS_HOST
#error "KEZ_NS_HOST (host of the maker's namespace names) comes from the build"
#endif
#ifndef KEZ_MANUFACTURER_URL
#error "KEZ_MANUFACTURER_URL (the maker's home page) comes from the build"
#endif

// The maker's discovery-tree namespace: prefix davu of the namespace table, and the ServiceId of
// the hosted discovery tree.
#define WST_DAVU_DISCOVERYTREE_NS \
    "http://" KEZ_NS_HOST "/schemas/imaging/con/davu/discoverytree/2007/07/01"
