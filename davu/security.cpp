// Security resources: the two static documents and the administrator password of the web
// server's password file (/etc/user.txt, first line "admin:<realm>:<hex MD5 of admin:realm:password>").
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "admin_realm.h"
#include "common/paths.hpp"
#include "davuparser.h"
#include "document_file.hpp"

namespace {

// The longest first line the check reads; longer lines are cut and so never match.
constexpr size_t line_max = 255;

struct FirstLine {
    char text[line_max + 1] = {};
    size_t length = 0;
    ~FirstLine() { OPENSSL_cleanse(text, sizeof text); }
};

// The first line of the password file without its line end: -1 when the file cannot be opened,
// 0 when it holds no line (empty, or an empty first line), 1 with the line in *line. Read with
// read(2) into our own buffer, so no stdio buffer keeps a copy of the stored digest.
int read_first_line(const char *caller, FirstLine *line)
{
    const std::string file = kez::path("/etc/user.txt");
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::printf("%s:%d: error,open %s fail !\n", caller, __LINE__, file.c_str());
        return -1;
    }
    size_t got = 0;
    while (got < line_max) {
        ssize_t n = read(fd, line->text + got, line_max - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
        if (std::memchr(line->text, '\n', got))
            break;
    }
    close(fd);
    size_t end = 0;
    while (end < got && line->text[end] != '\n' && line->text[end] != '\r')
        ++end;
    std::memset(line->text + end, 0, sizeof line->text - end);
    line->length = end;
    return end ? 1 : 0;
}

// The line the web server's password tool writes for the administrator and this candidate, into
// out (wiped by the caller); its length, or 0 when it cannot be computed.
size_t administrator_line(const char *candidate, char *out, size_t size)
{
    static const char prefix[] = KEZ_ADMIN_USER ":" KEZ_ADMIN_REALM ":";
    const size_t prefix_length = sizeof prefix - 1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    bool ok = md && EVP_DigestInit_ex(md, EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(md, prefix, prefix_length) == 1 &&
              EVP_DigestUpdate(md, candidate, std::strlen(candidate)) == 1 &&
              EVP_DigestFinal_ex(md, digest, &digest_length) == 1 && digest_length == 16;
    EVP_MD_CTX_free(md);
    size_t length = prefix_length + 2 * digest_length;
    if (!ok || length >= size) {
        OPENSSL_cleanse(digest, sizeof digest);
        return 0;
    }
    static const char hex[] = "0123456789abcdef";
    std::memcpy(out, prefix, prefix_length);
    for (unsigned i = 0; i < digest_length; ++i) {
        out[prefix_length + 2 * i] = hex[digest[i] >> 4];
        out[prefix_length + 2 * i + 1] = hex[digest[i] & 15];
    }
    out[length] = '\0';
    OPENSSL_cleanse(digest, sizeof digest);
    return length;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

}  // namespace

extern "C" {

int DAVU_GetSecurityDyn(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "SecurityDyn.xml", out, length);
}

int DAVU_GetSecurityCap(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "SecurityCap.xml", out, length);
}

int DAVU_AdminHasSetPassword(void)
{
    FirstLine line;
    return read_first_line(__func__, &line) == 1 ? 1 : 0;
}

int DAVU_CheckPassword(const char *candidate)
{
    FirstLine stored;
    int found = read_first_line(__func__, &stored);
    if (found < 0)
        return 0;
    if (found == 0) {
        std::printf("%s:%d: admin not set password\n", __func__, __LINE__);
        return 1;
    }
    if (!candidate)
        return 0;
    char computed[line_max + 1];
    size_t length = administrator_line(candidate, computed, sizeof computed);
    int same = length && length == stored.length && CRYPTO_memcmp(computed, stored.text, length) == 0;
    OPENSSL_cleanse(computed, sizeof computed);
    return same ? 1 : 0;
}

int Hex2Ascii(char *destination, const char *hex)
{
    if (!destination || !hex)
        return 0;
    int printable = 1;
    size_t n = 0;
    for (const char *p = hex; *p; p += 2) {
        char c = p[1] ? (char)(hex_digit(p[0]) << 4 | hex_digit(p[1])) : (char)hex_digit(p[0]);
        destination[n++] = c;
        if (!std::isprint((unsigned char)c)) {
            std::printf("Hex2Ascii Fail ");
            printable = 0;
        }
        if (!p[1])
            break;
    }
    destination[n] = '\0';
    return printable;
}

}  // extern "C"
