// The GET convention: a dynamic document is written into its fixed file under /tmp/xml_tickets
// and a calloc'd copy of the file is returned.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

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
// copy. write() begins sending, serialises and puts the root record and ends sending. A failure
// there (the context's error set, a short write) gives -1 and no copy, and the file is left
// empty: a cut document is never served. The file's exclusive lock is held from the truncation
// to the end of the copy, so concurrent GETs of one resource each return a whole document.
int write_document(const std::string &path, int mode, mode_t permission,
                   const std::function<void(struct soap *)> &write, char **out, int *length);

// The copy of a static document that start-up installed: /tmp/xml_tickets/<service>/<name>.
int copy_static_document(const std::string &service, const std::string &name, char **out, int *length);

// ---- request bodies -------------------------------------------------------------------------

// Reads one body with the context soap: the text reaches the runtime through the body receive
// hook (davu_clearXmlBuffer, davu_setXmlBufferMaxLen, davu_setXmlBuffer, davu_recv), then
// soap_begin_recv, get(soap) (the root reader, soap_get_T), soap_end_recv. Returns 0 when the
// whole body was read, else the runtime's error code (-1 when get gave nothing and the context
// names no error).
// A context of one byte per character (no SOAP_C_UTFSTRING) would keep only the low byte of a
// character above U+00FF, which changes the text the client sent: such a body, with the character
// raw or as a character reference, is refused with SOAP_TYPE before anything is read.
int read_body(struct soap *soap, const char *text, size_t length, const std::function<bool(struct soap *)> &get);

// A body read: the context that holds the record's tree, the record and the verdict. The record
// is valid while this lives; a handler acts on it only when ok().
template <class T>
struct BodyDocument {
    std::unique_ptr<BindingContext> context;
    T *record = nullptr;
    int error = 0;
    bool ok() const { return error == 0 && record != nullptr; }
};

// The one body helper of the PUT and POST handlers: a fresh context of the given mode word reads
// text (length bytes) with get, the root reader (a soap_get_T call returning the record). A null
// text is refused (-1) before a context is made.
template <class Get>
auto read_document(int mode, const char *text, size_t length, Get get)
    -> BodyDocument<std::remove_pointer_t<decltype(get(static_cast<struct soap *>(nullptr)))>>
{
    BodyDocument<std::remove_pointer_t<decltype(get(static_cast<struct soap *>(nullptr)))>> doc;
    if (!text) {
        doc.error = -1;
        return doc;
    }
    doc.context = std::make_unique<BindingContext>(mode);
    if (!*doc.context) {
        doc.error = -1;
        return doc;
    }
    doc.error = read_body(doc.context->get(), text, length, [&](struct soap *soap) {
        doc.record = get(soap);
        return doc.record != nullptr;
    });
    return doc;
}

// True when text holds a character above U+00FF, raw (UTF-8) or as a character reference;
// comments are not looked at, CDATA sections only for raw characters. A body declared
// ISO-8859-1 holds one byte per character, so only its references are looked at.
bool has_character_above_latin1(const char *text, size_t length);

// Reads the whole file behind fd into a calloc'd, NUL-terminated copy; 0 or -1.
int read_whole_fd(int fd, char **out, int *length);

}  // namespace kez::davu
