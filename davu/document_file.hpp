// The GET convention: a dynamic document is written into its fixed file under /tmp/xml_tickets
// and a calloc'd copy of the file is returned.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct soap;

namespace kez::davu {

// Binding context mode words of the document families.
enum : int {
    MODE_DAVU_STRICT = 0x83000,        // SOAP_XML_STRICT | SOAP_XML_INDENT | SOAP_XML_NOTYPE
    MODE_DAVU_LENIENT = 0x82000,       // SOAP_XML_INDENT | SOAP_XML_NOTYPE
    MODE_UTF8_LENIENT = 0x2082000,     // SOAP_C_UTFSTRING | SOAP_XML_INDENT | SOAP_XML_NOTYPE
    MODE_UTF8_IGNORENS = 0x2086000,    // as above | SOAP_XML_IGNORENS
    MODE_IO_STRICT = 0x2087440,        // UTF-8, strict, namespaces ignored, indented
    MODE_IOCONFIG_STRICT = 0x2083440,  // as MODE_IO_STRICT, namespaces matched
    MODE_BODY_STRICT = 0x85440,        // one byte per character, strict, namespaces ignored
};

// A binding context for one handler call, ended and freed on every path.
class BindingContext {
public:
    explicit BindingContext(int mode);
    ~BindingContext();
    BindingContext(const BindingContext &) = delete;
    BindingContext &operator=(const BindingContext &) = delete;
    struct soap *get() const { return soap_; }
    explicit operator bool() const { return soap_ != nullptr; }

private:
    struct soap *soap_;
};

// The device path of a handler's document file: /tmp/xml_tickets/<service>/<name>.
std::string ticket_path(const std::string &service, const std::string &name);

// Writes one document into path with a fresh context of the given mode and returns the file's
// copy. write() begins sending, serialises and puts the root record and ends sending; a failure
// there is not reported: whatever the file holds is returned (an empty file gives -1). The file's
// exclusive lock is held from the truncation to the end of the copy, so concurrent GETs of one
// resource each return a whole document.
int write_document(const std::string &path, int mode, mode_t permission,
                   const std::function<void(struct soap *)> &write, char **out, int *length);

// Reads the whole file behind fd into a calloc'd, NUL-terminated copy; 0 or -1.
int read_whole_fd(int fd, char **out, int *length);

}  // namespace kez::davu
