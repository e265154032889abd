// Common helpers of the handler library: the document copy that ends every GET, file locking, tag
// access through libcfg, the XML merge, UUID text, the body receive hook and the arena helpers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <mxml.h>

#include "davuH.h"
#include "document_file.hpp"
#include "libcfg.h"
#include "library_state.hpp"

namespace kez::davu {

thread_local const char *_pXmlBuffer = nullptr;
thread_local std::uint32_t _vXmlBufferMaxLen = 0;
thread_local std::uint32_t _vXmlBufferOffset = 0;
thread_local struct soap *gSoap = nullptr;

// Reads the whole file behind fd (from its start) into a calloc'd, NUL-terminated copy.
int read_whole_fd(int fd, char **out, int *length)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0)
        return -1;
    size_t size = (size_t)st.st_size;
    char *copy = (char *)std::calloc(size + 1, 1);
    if (!copy)
        return -1;
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, copy + got, size - got, (off_t)got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    if (got < size) {
        std::free(copy);
        return -1;
    }
    *out = copy;
    if (length)
        *length = (int)size;
    return 0;
}

}  // namespace kez::davu

using namespace kez::davu;

namespace {

// Opens the tree at path and finds tag under root, tracing what is missing. *tree is nullptr when
// the file cannot be opened; otherwise the caller releases it with cfg_deinit.
mxml_node_t *open_tag_node(const char *path, const char *root, const char *tag, mxml_node_t **tree)
{
    *tree = path ? cfg_init(path) : nullptr;
    if (!*tree) {
        std::printf("%s:%d:#Error: unable to open %s \n", "commonfunc", __LINE__, path ? path : "(null)");
        return nullptr;
    }
    mxml_node_t *top = cfg_find_param_node(*tree, root);
    mxml_node_t *node = top && tag ? mxmlFindElement(top, top, tag, nullptr, nullptr, MXML_DESCEND) : nullptr;
    if (!top)
        std::printf("%s:%d:#Error: unable to find root %s\n", "commonfunc", __LINE__, root ? root : "(null)");
    else if (!node)
        std::printf("%s:%d:#Error: unable to find tag %s\n", "commonfunc", __LINE__, tag ? tag : "(null)");
    return node;
}

}  // namespace

extern "C" {

int common_lock_file(int fd, const char *label, int operation, const char *caller)
{
    if (fd < 0) {
        std::printf("%s, fd<0! by %s\n", label, caller);
        return -1;
    }
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const char *word = operation == LOCK_EX ? "Lock" : operation == LOCK_UN ? "unLock" : "unKonwn";
        std::printf("%s %s NG! %s by %s fd=%d\n", label, word, std::strerror(errno), caller, fd);
        return -1;
    }
    return 0;
}

int common_read_file_data(const char *path, char **out, int *length)
{
    if (!path || !out)
        return -1;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return -1;
    }
    // A lock failure is traced and the copy taken without it.
    bool locked = common_lock_file(fd, "READ", LOCK_EX, "common_read_file_data") == 0;
    int rc = read_whole_fd(fd, out, length);
    if (locked)
        common_lock_file(fd, "READ", LOCK_UN, "common_read_file_data");
    close(fd);
    return rc;
}

int common_get_tag_value(const char *path, const char *root, const char *tag, char *out)
{
    mxml_node_t *tree;
    mxml_node_t *node = open_tag_node(path, root, tag, &tree);
    if (!tree)
        return -1;
    int rc = -1;
    if (node && out)
        rc = cfg_get_param_value(node, out, 2048);
    cfg_deinit(tree);
    return rc;
}

int common_set_tag_value(const char *path, const char *root, const char *tag, const char *value)
{
    mxml_node_t *tree;
    mxml_node_t *node = open_tag_node(path, root, tag, &tree);
    if (!tree)
        return -1;
    int rc = -1;
    if (node && value && cfg_set_param_value(node, value) == 0)
        rc = cfg_save_file(tree, path);
    cfg_deinit(tree);
    return rc;
}

int common_find_and_update_xmlfile(const char *text, const char *root, const char *path)
{
    if (!text || !root || !path) {
        std::printf("%s...function para error \n", "common_find_and_update_xmlfile");
        return -1;
    }
    mxml_node_t *file = cfg_init(path);
    if (!file) {
        std::printf("%s:%d:#Error: unable to open %s \n", "commonfunc", __LINE__, path);
        return -1;
    }
    if (!cfg_find_param_node(file, root)) {
        std::printf("%s:%d:#Error: unable to find root %s\n", "commonfunc", __LINE__, root);
        cfg_deinit(file);
        return -1;
    }
    // No type callback: every value arrives as text nodes, one per word.
    mxml_node_t *input = mxmlLoadString(nullptr, text, MXML_NO_CALLBACK);
    if (!input) {
        std::printf("%s...tree error \n", "common_find_and_update_xmlfile");
        cfg_deinit(file);
        return -1;
    }
    mxml_node_t *top = mxmlGetType(input) == MXML_ELEMENT && !std::strcmp(mxmlGetElement(input), root)
                           ? input
                           : mxmlFindElement(input, input, root, nullptr, nullptr, MXML_DESCEND);
    if (!top) {
        std::printf("%s...find node error\n", "common_find_and_update_xmlfile");
        mxmlDelete(input);
        cfg_deinit(file);
        return -1;
    }
    char pathname[1024] = "";
    std::string value;
    mxml_node_t *element = nullptr;
    for (mxml_node_t *n = top; n; n = mxmlWalkNext(n, top, MXML_DESCEND)) {
        if (mxmlGetType(n) == MXML_ELEMENT) {
            element = n;
            if (cfg_get_node_pathname(n, input, pathname, sizeof pathname) != 0)
                pathname[0] = '\0';
            value.clear();
            continue;
        }
        if (mxmlGetType(n) != MXML_TEXT || mxmlGetParent(n) != element)
            continue;
        int ws = 0;
        const char *word = mxmlGetText(n, &ws);
        if (!word || !*word)
            continue;
        if (!value.empty())
            value += ' ';
        value += word;
        if (mxmlGetNextSibling(n))
            continue;
        mxml_node_t *target = pathname[0] ? cfg_find_param_node(file, pathname) : nullptr;
        if (target)
            cfg_set_param_value(target, value.c_str());
        else
            std::printf("%s:%d:#Error: unable to find tag %s\n", "commonfunc", __LINE__, pathname);
        pathname[0] = '\0';
        value.clear();
    }
    int rc = cfg_save_file(file, path) == 0 ? 0 : -1;
    mxmlDelete(input);
    cfg_deinit(file);
    return rc;
}

const char *common_create_uuid(void)
{
    // One buffer per thread: handler threads never overwrite each other's text.
    static thread_local char text[40];
    uuid_t id;
    uuid_generate(id);
    // uuid_unparse_lower writes into our buffer; e2p's converter returns one static buffer that
    // concurrent handler threads would share.
    if (uuid_is_null(id))
        std::snprintf(text, sizeof text, "<none>");
    else
        uuid_unparse_lower(id, text);
    return text;
}

void davu_setXmlBufferMaxLen(unsigned int length)
{
    _vXmlBufferMaxLen = length;
}

void davu_setXmlBuffer(const char *text)
{
    _pXmlBuffer = text;
    _vXmlBufferOffset = 0;
    std::printf("davu_setXmlBuffer: length %u\n", _vXmlBufferMaxLen);
}

void davu_clearXmlBuffer(void)
{
    _vXmlBufferOffset = 0;
    _vXmlBufferMaxLen = 0;
}

size_t davu_recv(struct soap *, char *destination, size_t size)
{
    if (!_pXmlBuffer || _vXmlBufferOffset >= _vXmlBufferMaxLen)
        return 0;
    size_t left = _vXmlBufferMaxLen - _vXmlBufferOffset;
    size_t n = size < left ? size : left;
    std::memcpy(destination, _pXmlBuffer + _vXmlBufferOffset, n);
    _vXmlBufferOffset += (std::uint32_t)n;
    return n;
}

struct soap *davu_InitializeMyMalloc(struct soap *soap)
{
    gSoap = soap;
    return soap;
}

void *MyMalloc(int length)
{
    if (length < 1 || !gSoap)
        return nullptr;
    void *p = soap_malloc(gSoap, (size_t)length);
    if (p)
        std::memset(p, 0, (size_t)length);
    return p;
}

int *CopyNumbers(int value)
{
    int *p = (int *)MyMalloc(5);
    if (p)
        *p = value;
    return p;
}

char *CopyString(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char *p = (char *)MyMalloc((int)n);
    if (p)
        std::memcpy(p, text, n);
    return p;
}

}  // extern "C"
