// Files and helpers shared by the eSCL documents.
#pragma once

#include <memory>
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
// held from the read to the end of the write, so a job-list change of the other host process is
// never lost between them, and released by release() (or the destructor), before the document
// is handed to a client. The document is parsed from and serialised into memory: the file is
// read once and written with one write, and only when its bytes change.
class StatusFile {
public:
    explicit StatusFile(const std::string &path);
    ~StatusFile();
    StatusFile(const StatusFile &) = delete;
    StatusFile &operator=(const StatusFile &) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Reads the file into text() and the document into record(); false (the record left as read
    // so far) when the file is empty or does not read completely.
    bool read();
    // The two halves of read(): the file's bytes into text(), and text() into record().
    bool load();
    bool parse();
    // Replaces the file's content with record().
    int write();
    // Replaces the file's content with these bytes (written only when they differ).
    int write_text(const std::string &bytes);
    // Replaces the file's content by the file at path.
    int replace_with(const std::string &path);
    // Unlocks and closes the file; text() stays.
    void release();

    // The file's bytes as last read or written.
    const std::string &text() const { return text_; }
    // The binding context, made on first use: a poll served from the last document needs none.
    struct soap *soap();
    scan__ScannerStatusType &record() { return record_; }

private:
    std::unique_ptr<kez::davu::BindingContext> ctx_;
    int fd_ = -1;
    bool locked_ = false;
    std::string text_;
    scan__ScannerStatusType record_;
};

// The ScannerStatus document while no device program answers: State "Stopped", the job list as
// it is; written and copied as eSCL_GetScanStatus does.
int stopped_status_document(char **out, int *length);

// A calloc'd, NUL-terminated copy of the bytes (the GET convention); 0, or -1 when empty.
int copy_out(const std::string &bytes, char **out, int *length);

}  // namespace kez::escl
