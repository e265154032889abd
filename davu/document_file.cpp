// Document files of the GET handlers.
#include "document_file.hpp"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "davuH.h"
#include "davuparser.h"
#include "common/paths.hpp"

namespace kez::davu {

// A document nested deeper than this fails with SOAP_LEVEL: the readers recurse once per level
// (a resource map nests without end), and the runtime's own bound of 10000 levels would run them
// off a request thread's stack first.
constexpr unsigned kNestingBound = 64;

BindingContext::BindingContext(int mode) : soap_(soap_new2(mode, mode))
{
    if (soap_)
        soap_->maxlevel = kNestingBound;
}

BindingContext::~BindingContext()
{
    if (soap_) {
        soap_destroy(soap_);
        soap_end(soap_);
        soap_done(soap_);
        soap_free(soap_);
    }
}

std::string ticket_path(const std::string &service, const std::string &name)
{
    return kez::path("/tmp/xml_tickets/" + service + "/" + name);
}

int write_document(const std::string &path, int mode, mode_t permission,
                   const std::function<void(struct soap *)> &write, char **out, int *length)
{
    if (!out)
        return -1;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, permission);
    if (fd < 0)
        return -1;
    bool locked = common_lock_file(fd, "WRITE", LOCK_EX, "write_document") == 0;
    bool written = false;
    if (ftruncate(fd, 0) == 0) {
        BindingContext ctx(mode);
        if (ctx) {
            ctx.get()->sendfd = fd;
            write(ctx.get());
            written = ctx.get()->error == SOAP_OK;
        }
    }
    int rc = -1;
    if (written)
        rc = read_whole_fd(fd, out, length);
    else if (ftruncate(fd, 0) != 0)
        std::printf("write_document: %s left cut\n", path.c_str());
    if (locked)
        common_lock_file(fd, "WRITE", LOCK_UN, "write_document");
    close(fd);
    return rc;
}

int copy_static_document(const std::string &service, const std::string &name, char **out, int *length)
{
    return common_read_file_data(ticket_path(service, name).c_str(), out, length);
}

namespace {

bool starts(const char *at, const char *end, const char *word)
{
    size_t n = std::strlen(word);
    return (size_t)(end - at) >= n && !std::memcmp(at, word, n);
}

// The XML declaration at the start of the text names ISO-8859-1 as its encoding.
bool declared_latin1(const char *text, const char *end)
{
    if (!starts(text, end, "<?xml"))
        return false;
    const char *close = static_cast<const char *>(memmem(text, (size_t)(end - text), "?>", 2));
    if (!close)
        return false;
    for (const char *p = text; p + 10 <= close; ++p)
        if (!strncasecmp(p, "iso-8859-1", 10))
            return true;
    return false;
}

// The value of the character reference that starts at at ("&#...;"), or -1 when there is none.
long reference_at(const char *at, const char *end)
{
    if (!starts(at, end, "&#"))
        return -1;
    const char *p = at + 2;
    int base = 10;
    if (p < end && (*p == 'x' || *p == 'X')) {
        base = 16;
        ++p;
    }
    long value = 0;
    const char *digits = p;
    for (; p < end && *p != ';'; ++p) {
        int d = (*p >= '0' && *p <= '9')   ? *p - '0'
                : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                                           : 99;
        if (d >= base)
            return -1;
        if (value <= 0x10FFFF)
            value = value * base + d;
    }
    return (p < end && p > digits) ? value : -1;
}

}  // namespace

bool has_character_above_latin1(const char *text, size_t length)
{
    if (!text)
        return false;
    const char *end = text + length;
    bool latin1 = declared_latin1(text, end);
    bool in_cdata = false;
    for (const char *p = text; p < end; ++p) {
        if (!in_cdata && starts(p, end, "<!--")) {
            const char *close = static_cast<const char *>(memmem(p, (size_t)(end - p), "-->", 3));
            if (!close)
                return false;
            p = close + 2;
            continue;
        }
        if (!in_cdata && starts(p, end, "<![CDATA[")) {
            in_cdata = true;
            p += 8;
            continue;
        }
        if (in_cdata && starts(p, end, "]]>")) {
            in_cdata = false;
            p += 2;
            continue;
        }
        // A UTF-8 lead byte of 0xC4 or more starts a character of U+0100 or above.
        if (!latin1 && (unsigned char)*p >= 0xC4)
            return true;
        if (!in_cdata && *p == '&' && reference_at(p, end) > 0xFF)
            return true;
    }
    return false;
}

int read_body(struct soap *soap, const char *text, size_t length, const std::function<bool(struct soap *)> &get)
{
    if (!(soap->imode & SOAP_C_UTFSTRING) && has_character_above_latin1(text, length))
        return soap->error = SOAP_TYPE;
    davu_clearXmlBuffer();
    davu_setXmlBufferMaxLen((unsigned)length);
    davu_setXmlBuffer(text);
    soap->frecv = davu_recv;
    int error = SOAP_OK;
    if (soap_begin_recv(soap))
        error = soap->error;
    else if (!get(soap))
        error = soap->error ? soap->error : -1;
    else if (soap_end_recv(soap))
        error = soap->error;
    davu_clearXmlBuffer();
    return error;
}

}  // namespace kez::davu
