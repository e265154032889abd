// Helpers the fuzz targets share: a private device root, quiet services, and a gSOAP context
// that reads its request from the fuzzer's input and throws its answer away.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct soap;

namespace kez::fuzz {

// Once per process: KEZ_ROOT set to a fresh temporary directory (with its tmp/ folder) and the
// services' trace output on stdout sent to /dev/null (KEZ_FUZZ_VERBOSE=1 keeps it). The root.
const std::string &init_process();

// The documents start-up puts in place for the handler library (the eSCL templates of
// template_dir under /web/eSCL and /tmp/xml_tickets/eSCL, a static DevMgmt document).
void install_handler_documents(const char *template_dir);

// The input the next reads of a context hooked with feed_install() return, in pieces of at most
// `piece` bytes (the pieces a socket delivers), then end of stream.
void feed_set(const uint8_t *data, size_t size, size_t piece = 1460);
// Points the context's receive at the input and its sends at nothing.
void feed_install(struct soap *soap);
// The bytes the context has sent since feed_set().
size_t feed_sent();

}  // namespace kez::fuzz
