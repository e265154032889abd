// Editors of the row files under /datafs: shared folders (Smb.xml) and the address book
// (AddressBook.xml), at most 50 Host rows each, numbered 1..n in their Row element.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datafs_config.h"
#include "datafs_files.hpp"
#include "platform/cfg/libcfg.h"

namespace {

using namespace kez::davu::datafs;

constexpr int max_rows = 50;

struct RowFile {
    const char *path;
    const char *root;
    std::vector<const char *> elements;  // a Host's elements after Row, in their order
};

const RowFile smb_rows = {"/datafs/Smb.xml", "netShareFolder",
                          {"DisplayName", "NetworkPath", "UserName", "Password", "PIN"}};
const RowFile address_rows = {"/datafs/AddressBook.xml", "netAddressBook", {"EmailAddress"}};

std::vector<mxml_node_t *> hosts_of(mxml_node_t *root)
{
    std::vector<mxml_node_t *> hosts;
    for (mxml_node_t *h = mxmlFindElement(root, root, "Host", nullptr, nullptr, MXML_DESCEND_FIRST); h;
         h = mxmlFindElement(h, root, "Host", nullptr, nullptr, MXML_NO_DESCEND))
        hosts.push_back(h);
    return hosts;
}

mxml_node_t *child_of(mxml_node_t *host, const char *name)
{
    return mxmlFindElement(host, host, name, nullptr, nullptr, MXML_DESCEND_FIRST);
}

// Sets the row's values (adding an element the row lacks); false when one cannot be stored.
bool set_row(mxml_node_t *host, const RowFile &f, const std::vector<std::string> &values)
{
    for (size_t i = 0; i < f.elements.size(); ++i) {
        mxml_node_t *node = child_of(host, f.elements[i]);
        if (node ? !set_value(node, f.elements[i], values[i]) : !add_value(host, f.elements[i], values[i]))
            return false;
    }
    return true;
}

// Edits the row that row names or appends one: 0, -2 when the file holds 50 rows, -1 when the
// file cannot be read or written (it is then left as it was).
int edit_row(const RowFile &f, const std::string &row, const std::vector<std::string> &values, const char *caller)
{
    LoadedFile file(file_path(f.path), f.root, caller);
    if (!file.ok())
        return -1;
    const std::vector<mxml_node_t *> hosts = hosts_of(file.root());
    for (mxml_node_t *h : hosts) {
        if (value_of(child_of(h, "Row")) == row)
            return set_row(h, f, values) && file.save() == 0 ? 0 : -1;
    }
    if ((int)hosts.size() >= max_rows)
        return -2;
    mxml_node_t *host = cfg_add_param_node(file.root(), "Host");
    bool ok = host && add_value(host, "Row", std::to_string(hosts.size() + 1)) && set_row(host, f, values);
    return ok && file.save() == 0 ? 0 : -1;
}

// Deletes the row of that number and numbers the rest 1..n: 0 (also when no row had it), -1.
int delete_row(const RowFile &f, const char *row, const char *caller)
{
    if (!row)
        return -1;
    LoadedFile file(file_path(f.path), f.root, caller);
    if (!file.ok())
        return -1;
    bool changed = false;
    for (mxml_node_t *h : hosts_of(file.root())) {
        if (value_of(child_of(h, "Row")) == row) {
            cfg_del_param_node(h);
            changed = true;
            break;
        }
    }
    int number = 0;
    for (mxml_node_t *h : hosts_of(file.root())) {
        ++number;
        mxml_node_t *r = child_of(h, "Row");
        if (r && std::atoi(value_of(r).c_str()) > number) {
            cfg_set_param_value(r, std::to_string(number).c_str());
            changed = true;
        }
    }
    if (!changed)
        return 0;
    return file.save() == 0 ? 0 : -1;
}

std::string text_or_empty(const char *text)
{
    return text ? text : "";
}

}  // namespace

extern "C" {

int Add_SMB_xml(const char *row, const char *display_name, const char *network_path, const char *user_name,
                const char *password, const char *pin)
{
    if (!row)
        return -1;
    return edit_row(smb_rows, row,
                    {text_or_empty(display_name), text_or_empty(network_path), text_or_empty(user_name),
                     text_or_empty(password), text_or_empty(pin)},
                    __func__);
}

int update_ShareFolder(const ShareFolderRecord *r)
{
    if (!r)
        return -1;
    const std::string row = field_text(r, offsetof(ShareFolderRecord, Row), sizeof r->Row);
    const std::string name = field_text(r, offsetof(ShareFolderRecord, DisplayName), sizeof r->DisplayName);
    const std::string where = field_text(r, offsetof(ShareFolderRecord, NetworkPath), sizeof r->NetworkPath);
    const std::string user = field_text(r, offsetof(ShareFolderRecord, UserName), sizeof r->UserName);
    const std::string password = field_text(r, offsetof(ShareFolderRecord, Password), sizeof r->Password);
    const std::string pin = field_text(r, offsetof(ShareFolderRecord, PIN), sizeof r->PIN);
    std::printf("%s\n  Row = %s\n  DisplayName = %s\n  NetworkPath = %s\n  UserName = %s\n", __func__, row.c_str(),
                name.c_str(), where.c_str(), user.c_str());
    return Add_SMB_xml(row.c_str(), name.c_str(), where.c_str(), user.c_str(), password.c_str(), pin.c_str());
}

int Del_SMB_xml(const char *row)
{
    return delete_row(smb_rows, row, __func__);
}

int Add_AddressBook_xml(const AddressBookRecord *r)
{
    if (!r)
        return -1;
    return edit_row(address_rows, field_text(r, offsetof(AddressBookRecord, Row), sizeof r->Row),
                    {field_text(r, offsetof(AddressBookRecord, EmailAddress), sizeof r->EmailAddress)}, __func__);
}

int update_AddressBook(const AddressBookRecord *r)
{
    if (!r)
        return -1;
    std::printf("%s\n  Row = %s\n  EmailAddress = %s\n", __func__,
                field_text(r, offsetof(AddressBookRecord, Row), sizeof r->Row).c_str(),
                field_text(r, offsetof(AddressBookRecord, EmailAddress), sizeof r->EmailAddress).c_str());
    return Add_AddressBook_xml(r);
}

int Del_AddressBook_xml(const char *row)
{
    return delete_row(address_rows, row, __func__);
}

}  // extern "C"
