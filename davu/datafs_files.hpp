// What the editors of the /datafs configuration files share: the edit lock, loading, values as
// they are stored, and the one save of a whole tree.
#pragma once

#include <mxml.h>

#include <cstddef>
#include <string>

namespace kez::davu::datafs {

// The device path of a configuration file mapped under the configured root.
std::string file_path(const char *device_path);

// Exclusive lock of the /datafs editors of every process and thread, held across load, change
// and save (flock on the directory: each holder opens its own descriptor).
class EditLock {
public:
    EditLock();
    ~EditLock();
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A file loaded for an edit: the edit lock, then the tree with its root element, both released
// on every path. A missing file or root is traced with the caller's name.
class LoadedFile {
public:
    LoadedFile(const std::string &path, const char *root, const char *caller);
    ~LoadedFile();
    LoadedFile(const LoadedFile &) = delete;
    LoadedFile &operator=(const LoadedFile &) = delete;
    bool ok() const { return root_ != nullptr; }
    mxml_node_t *tree() const { return tree_; }
    mxml_node_t *root() const { return root_; }
    // Saves the changed tree over the file (save_tree); 0 or -1.
    int save() const;

private:
    EditLock lock_;
    std::string path_;
    mxml_node_t *tree_ = nullptr;
    mxml_node_t *root_ = nullptr;
};

// The text of a record field: up to its NUL or the field's end.
std::string field_text(const void *record, size_t offset, size_t width);

// True for an element whose value is stored in the protected form.
bool is_secret_element(const char *element);

// The value as the file stores it: passwords and PINs protected (an empty PIN as "NULL"); false
// when the protected form cannot be made.
bool stored_value(const char *element, const std::string &value, std::string *stored);

// Adds element with its stored value under parent; null when it cannot be added.
mxml_node_t *add_value(mxml_node_t *parent, const char *element, const std::string &value);
// Sets an existing element's stored value; false on failure.
bool set_value(mxml_node_t *node, const char *element, const std::string &value);

// The text of a node's value.
std::string value_of(mxml_node_t *node);

// Saves the whole tree over path once (libcfg's save: a file of its own renamed over the old one,
// which is kept intact when the save fails). Files holding passwords get mode 0600. 0 or -1.
int save_tree(mxml_node_t *tree, const std::string &path);

}  // namespace kez::davu::datafs
