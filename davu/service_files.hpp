// Stored documents of a service directory that two processes (the web server and the main device
// program) read, change and write back: one lock file per directory serialises every
// read-modify-write, and a rewrite goes through a temporary file and a rename, so a reader never
// sees a cut document and a failed write leaves the old one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct soap;

namespace kez::davu {

// The exclusive lock of /tmp/xml_tickets/<service>/.lock, held while this lives.
class ServiceLock {
public:
    explicit ServiceLock(const std::string &service);
    ~ServiceLock();
    ServiceLock(const ServiceLock &) = delete;
    ServiceLock &operator=(const ServiceLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The text of a stored document: 1 with the text, 0 when the file is missing or empty (an empty
// document), -1 when it exists and cannot be read.
int read_stored_text(const std::string &path, std::string *text);

// Writes one document (write() begins sending, puts the root and ends sending) into a temporary
// file beside path and renames it over path (mode 0600). 0, or -1 with path unchanged.
int replace_document(const std::string &path, int mode, const std::function<void(struct soap *)> &write);

// Cuts a text in place to fit a field of size bytes with its terminator, on a UTF-8 character
// boundary.
void cut_text(char *text, size_t size);

}  // namespace kez::davu
