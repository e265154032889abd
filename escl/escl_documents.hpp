// Files and helpers shared by the eSCL documents.
#pragma once

#include <string>

#include "davuH.h"
#include "document_file.hpp"

namespace kez::escl {

// Device paths (under $KEZ_ROOT).
std::string status_path();        // /tmp/xml_tickets/eSCL/ScannerStatus.xml
std::string status_template();    // /web/eSCL/ScannerStatus.xml
std::string capabilities_path();  // /web/eSCL/ScannerCapabilities
std::string manifest_path();      // /tmp/xml_tickets/eSCL/eSclManifest.xml
std::string imageinfo_path();     // /tmp/xml_tickets/eSCL/ScanImageInfo.xml

// The ScannerStatus file, open and exclusively locked for one read-change-write: the lock is
// held from the read to the end of the write (and of the copy), so a job-list change of the
// other host process is never lost between them.
class StatusFile {
public:
    explicit StatusFile(const std::string &path);
    ~StatusFile();
    StatusFile(const StatusFile &) = delete;
    StatusFile &operator=(const StatusFile &) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Reads the document into record(); false (the record left as read so far) when the file is
    // empty or does not read completely.
    bool read();
    // Replaces the file's content with record().
    int write();
    // A calloc'd copy of the file as it is now.
    int copy(char **out, int *length);
    // Replaces the file's content by the file at path.
    int replace_with(const std::string &path);

    struct soap *soap() const { return ctx_.get(); }
    scan__ScannerStatusType &record() { return record_; }

private:
    kez::davu::BindingContext ctx_;
    int fd_ = -1;
    bool locked_ = false;
    scan__ScannerStatusType record_;
};

}  // namespace kez::escl
