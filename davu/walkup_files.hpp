// The walk-up files shared by the computer-side and panel-side handlers: the destination list and
// the selected destination, read and written as UTF-8 under the WalkupScanToComp directory lock.
#pragma once

#include <string>

#include "davuH.h"
#include "document_file.hpp"
#include "service_files.hpp"

namespace kez::davu {

extern const char walkup_service[];
// "/WalkupScanToComp/WalkupScanToCompDestinations/", before each destination's UUID.
extern const char walkup_uri_prefix[];
constexpr size_t walkup_uri_prefix_length = 47;

// A read list: the context owning its records and the list (empty for a missing file).
struct WalkupList {
    BodyDocument<wus__WalkupScanToCompDestinations> doc;
    wus__WalkupScanToCompDestinations empty{};
    wus__WalkupScanToCompDestinations &list() { return doc.record ? *doc.record : empty; }
};

// 0 with the list, -1 when the file exists and cannot be read or parsed. Caller holds the lock.
int read_walkup_list(WalkupList *list);
// The list read under a held directory lock: null when the lock is not held or the list cannot
// be read.
wus__WalkupScanToCompDestinations *held_walkup_list(const ServiceLock &lock, WalkupList *list);
// Rewrites the list file with these destinations (their PINs left out). 0 or -1.
int write_walkup_list(wus__WalkupScanToCompDestination *destinations, int count);
// Reads one destination file (WalkupSelectDestination.xml, CustomShortcuts.xml.<id>): 0, -1 when
// it is missing or cannot be read.
int read_walkup_destination(const std::string &name, BodyDocument<wus__WalkupScanToCompDestination> *doc);
// Writes one destination into a walk-up file by temporary file and rename.
int write_walkup_destination(const std::string &name, const wus__WalkupScanToCompDestination &d);
// The capabilities file: 0, or -1 when it is missing or cannot be read.
int read_walkup_caps(BodyDocument<wus__WalkupScanToCompCaps> *doc);
// A UUID text: 36 characters, dashes at 8, 13, 18 and 23, hex digits elsewhere.
bool is_uuid_text(const char *text);

}  // namespace kez::davu
