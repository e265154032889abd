// The configuration-tree library over Mini-XML.
#include "libcfg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_element(mxml_node_t *node)
{
    return node && mxmlGetType(node) == MXML_ELEMENT && mxmlGetElement(node)[0] != '?' &&
           mxmlGetElement(node)[0] != '!';
}

// The root element of a loaded tree (the first element below the document node).
mxml_node_t *root_element(mxml_node_t *tree)
{
    if (!tree)
        return nullptr;
    if (is_element(tree) && !mxmlGetParent(tree))
        return tree;
    for (mxml_node_t *n = mxmlGetFirstChild(tree); n; n = mxmlGetNextSibling(n))
        if (is_element(n))
            return n;
    return nullptr;
}

mxml_node_t *child_element(mxml_node_t *parent, const std::string &name)
{
    for (mxml_node_t *n = mxmlGetFirstChild(parent); n; n = mxmlGetNextSibling(n))
        if (is_element(n) && name == mxmlGetElement(n))
            return n;
    return nullptr;
}

// Keeps every value as one opaque text, white space included.
mxml_type_t load_type(mxml_node_t *)
{
    return MXML_OPAQUE;
}

bool blank(const char *text)
{
    for (; text && *text; ++text)
        if (!std::isspace((unsigned char)*text))
            return false;
    return true;
}

// Drops the white space between elements that a load keeps, so that saving (which indents the
// tree itself) writes the same file again rather than adding to it each time.
void drop_layout_whitespace(mxml_node_t *tree)
{
    std::vector<mxml_node_t *> drop;
    for (mxml_node_t *n = tree; n; n = mxmlWalkNext(n, tree, MXML_DESCEND)) {
        if (mxmlGetType(n) != MXML_OPAQUE || !blank(mxmlGetOpaque(n)))
            continue;
        bool between_elements = false;
        for (mxml_node_t *c = mxmlGetFirstChild(mxmlGetParent(n)); c && !between_elements; c = mxmlGetNextSibling(c))
            between_elements = mxmlGetType(c) == MXML_ELEMENT;
        if (between_elements || !mxmlGetParent(n))
            drop.push_back(n);
    }
    for (mxml_node_t *n : drop)
        mxmlDelete(n);
}

// Indents the saved file one tab per level, one element per line.
const char *save_whitespace(mxml_node_t *node, int where)
{
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    if (mxmlGetType(node) == MXML_ELEMENT && !std::strncmp(mxmlGetElement(node), "?xml", 4))
        return where == MXML_WS_AFTER_OPEN ? "\n" : nullptr;
    if (!is_element(node))
        return nullptr;
    int level = -1;
    for (mxml_node_t *p = mxmlGetParent(node); p; p = mxmlGetParent(p))
        ++level;
    if (level < 0)
        level = 0;
    if (level > 16)
        level = 16;
    mxml_node_t *first = mxmlGetFirstChild(node);
    bool has_elements = false;
    for (mxml_node_t *c = first; c; c = mxmlGetNextSibling(c))
        if (is_element(c))
            has_elements = true;
    switch (where) {
    case MXML_WS_BEFORE_OPEN:
        return level ? tabs + 16 - level : nullptr;
    case MXML_WS_AFTER_OPEN:
        return (has_elements || !first) ? "\n" : nullptr;
    case MXML_WS_BEFORE_CLOSE:
        return has_elements && level ? tabs + 16 - level : nullptr;
    case MXML_WS_AFTER_CLOSE:
        return "\n";
    default:
        return nullptr;
    }
}

// Makes a rename in the file's directory durable.
void sync_directory(const char *path)
{
    std::string dir(path);
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

extern "C" {

mxml_node_t *cfg_init(const char *path)
{
    if (!path)
        return nullptr;
    FILE *f = std::fopen(path, "r");
    if (!f)
        return nullptr;
    mxml_node_t *tree = mxmlLoadFile(nullptr, f, load_type);
    std::fclose(f);
    if (tree)
        drop_layout_whitespace(tree);
    if (tree && !root_element(tree)) {
        mxmlDelete(tree);
        return nullptr;
    }
    return tree;
}

mxml_node_t *cfg_find_param_node(mxml_node_t *tree, const char *name)
{
    if (!tree || !name || !*name)
        return nullptr;
    if (!std::strchr(name, '.'))
        return mxmlFindElement(tree, tree, name, nullptr, nullptr, MXML_DESCEND);
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = name;; ++p) {
        if (*p == '.' || !*p) {
            parts.push_back(part);
            part.clear();
            if (!*p)
                break;
        } else {
            part += *p;
        }
    }
    mxml_node_t *node = root_element(tree);
    if (!node || parts[0] != mxmlGetElement(node))
        return nullptr;
    for (size_t i = 1; node && i < parts.size(); ++i)
        node = child_element(node, parts[i]);
    return node;
}

mxml_node_t *cfg_walk_next(mxml_node_t *node, mxml_node_t *top, int descend)
{
    mxml_node_t *n = node;
    do {
        n = mxmlWalkNext(n, top, descend ? MXML_DESCEND : MXML_NO_DESCEND);
    } while (n && !is_element(n));
    return n;
}

int cfg_get_node_pathname(mxml_node_t *node, mxml_node_t *, char *buffer, int size)
{
    if (!node || !buffer || size < 1 || !is_element(node))
        return -1;
    std::string path = mxmlGetElement(node);
    for (mxml_node_t *p = mxmlGetParent(node); p && is_element(p); p = mxmlGetParent(p))
        path = std::string(mxmlGetElement(p)) + "." + path;
    if ((int)path.size() >= size)
        return -1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

int cfg_get_param_value(mxml_node_t *node, char *buffer, int size)
{
    if (!node || !buffer || size < 1)
        return -1;
    std::string value;
    for (mxml_node_t *c = mxmlGetFirstChild(node); c; c = mxmlGetNextSibling(c)) {
        if (mxmlGetType(c) == MXML_OPAQUE) {
            value += mxmlGetOpaque(c);
        } else if (mxmlGetType(c) == MXML_TEXT) {
            int ws = 0;
            const char *t = mxmlGetText(c, &ws);
            if (ws && !value.empty())
                value += ' ';
            value += t;
        }
    }
    size_t n = value.size() < (size_t)size - 1 ? value.size() : (size_t)size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return 0;
}

int cfg_set_param_value(mxml_node_t *node, const char *text)
{
    if (!node || !text || !is_element(node))
        return -1;
    mxml_node_t *c = mxmlGetFirstChild(node);
    while (c) {
        mxml_node_t *next = mxmlGetNextSibling(c);
        if (mxmlGetType(c) != MXML_ELEMENT)
            mxmlDelete(c);
        c = next;
    }
    if (*text && !mxmlNewOpaque(node, text))
        return -1;
    return 0;
}

int cfg_set_param_email_body_value(mxml_node_t *node, const char *text)
{
    return cfg_set_param_value(node, text);
}

mxml_node_t *cfg_add_param_node(mxml_node_t *parent, const char *name)
{
    if (!parent || !name || !*name)
        return nullptr;
    return mxmlNewElement(parent, name);
}

int cfg_del_param_node(mxml_node_t *node)
{
    if (!node)
        return -1;
    mxmlDelete(node);
    return 0;
}

int cfg_save_file(mxml_node_t *tree, const char *path)
{
    if (!tree || !path)
        return -1;
    // Written to a file of its own beside the target, made durable and renamed over it, then the
    // directory made durable: a reader, a crash or another writer of the same path never leaves
    // a half-written or mixed file.
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0)
        return -1;
    struct stat st;
    fchmod(fd, stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644);
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return -1;
    }
    // Elements that callers added beside the kept white space of an empty element.
    drop_layout_whitespace(tree);
    mxmlSetWrapMargin(0);
    int rc = mxmlSaveFile(tree, f, save_whitespace);
    bool ok = rc == 0 && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return -1;
    }
    sync_directory(path);
    return 0;
}

void cfg_deinit(mxml_node_t *tree)
{
    if (tree)
        mxmlDelete(tree);
}

}  // extern "C"
