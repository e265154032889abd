// Editors of the flat /datafs configuration files (e-mail server, time server, protocol
// switches, administrator account, scan defaults), the single-element adders, and what every
// /datafs editor shares. Each rewrite builds the whole tree and saves it once, so a failure
// leaves the old file as it was (start-up scripts read these files).
#include "datafs_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/paths.hpp"
#include "datafs_config.h"
#include "datafs_secret.hpp"
#include "davuparser.h"
#include "platform/cfg/libcfg.h"

namespace kez::davu::datafs {

std::string file_path(const char *device_path)
{
    return kez::path(device_path);
}

EditLock::EditLock()
{
    const std::string dir = kez::path("/datafs");
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        std::printf("%s:%d:#Error: unable to open %s \n", "kez_netcore", __LINE__, dir.c_str());
        return;
    }
    if (common_lock_file(fd_, "datafs", LOCK_EX, __func__) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

EditLock::~EditLock()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}

LoadedFile::LoadedFile(const std::string &path, const char *root, const char *caller) : path_(path)
{
    if (!lock_.held())
        return;
    tree_ = cfg_init(path.c_str());
    if (!tree_) {
        std::printf("%s:%d:#Error: unable to open %s \n", caller, __LINE__, path.c_str());
        return;
    }
    root_ = cfg_find_param_node(tree_, root);
    if (!root_)
        std::printf("%s:%d:#Error: unable to find %s\n", caller, __LINE__, root);
}

LoadedFile::~LoadedFile()
{
    cfg_deinit(tree_);
}

int LoadedFile::save() const
{
    return save_tree(tree_, path_);
}

std::string field_text(const void *record, size_t offset, size_t width)
{
    const char *p = static_cast<const char *>(record) + offset;
    return std::string(p, strnlen(p, width));
}

bool is_secret_element(const char *element)
{
    return !std::strcmp(element, "Password") || !std::strcmp(element, "SecurityPassword") ||
           !std::strcmp(element, "PIN");
}

bool stored_value(const char *element, const std::string &value, std::string *stored)
{
    if (!std::strcmp(element, "PIN") && (value.empty() || value == "NULL")) {
        *stored = "NULL";
        return true;
    }
    if (!is_secret_element(element)) {
        *stored = value;
        return true;
    }
    return protect_secret(value, stored);
}

mxml_node_t *add_value(mxml_node_t *parent, const char *element, const std::string &value)
{
    mxml_node_t *node = cfg_add_param_node(parent, element);
    if (node && !set_value(node, element, value)) {
        cfg_del_param_node(node);
        return nullptr;
    }
    return node;
}

bool set_value(mxml_node_t *node, const char *element, const std::string &value)
{
    std::string stored;
    return stored_value(element, value, &stored) && cfg_set_param_value(node, stored.c_str()) == 0;
}

std::string value_of(mxml_node_t *node)
{
    char text[2048] = "";
    if (node)
        cfg_get_param_value(node, text, sizeof text);
    return text;
}

namespace {

bool holds_passwords(const std::string &path)
{
    for (const char *name : {"/datafs/Smb.xml", "/datafs/ESMTP.xml", "/datafs/SecurityAdmin.xml"})
        if (path == kez::path(name))
            return true;
    return false;
}

}  // namespace

int save_tree(mxml_node_t *tree, const std::string &path)
{
    // libcfg's save keeps the mode of the file it replaces: a file of passwords is made 0600
    // before its first save (and removed again should that save fail).
    bool placeholder = false;
    if (holds_passwords(path)) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            placeholder = true;
            close(fd);
        } else if (errno != EEXIST || chmod(path.c_str(), 0600) != 0) {
            return -1;
        }
    }
    int rc = cfg_save_file(tree, path.c_str());
    if (rc != 0 && placeholder)
        unlink(path.c_str());
    return rc == 0 ? 0 : -1;
}

}  // namespace kez::davu::datafs

namespace {

using namespace kez::davu::datafs;

// ---- flat files -----------------------------------------------------------------------------

enum Setter { PLAIN, EMAIL_BODY };

struct FlatField {
    const char *element;
    size_t offset;
    size_t width;
    const char *fallback;  // the default file's value
    Setter setter;         // how a record's value is set (the default file sets all plainly)
};

struct FlatFile {
    const char *path;
    const char *root;
    const FlatField *fields;
    size_t count;
    bool defaults_have_children;  // false: the default file holds the root alone
};

#define KEZ_FIELD(type, member, element, fallback) \
    { element, offsetof(type, member), sizeof(((type *)nullptr)->member), fallback, PLAIN }

const FlatField esmtp_fields[] = {
    KEZ_FIELD(ESMTPRecord, EmailAddress, "EmailAddress", ""),
    KEZ_FIELD(ESMTPRecord, ServerName, "ServerName", ""),
    KEZ_FIELD(ESMTPRecord, ServerPort, "ServerPort", ""),
    KEZ_FIELD(ESMTPRecord, Security, "Security", "ON"),
    KEZ_FIELD(ESMTPRecord, UserName, "UserName", ""),
    KEZ_FIELD(ESMTPRecord, Password, "Password", ""),
};

const FlatField ntp_fields[] = {
    KEZ_FIELD(NTPServerRecord, NTP_Flag, "NTP_Flag", "Disable"),
    KEZ_FIELD(NTPServerRecord, NTPServer, "NTPServer", ""),
};

// Every switch defaults to "Enable", Telnet included, as the start-up scripts expect.
const FlatField advanced_fields[] = {
    KEZ_FIELD(AdvancedRecord, IPv4, "IPv4", "Enable"),
    KEZ_FIELD(AdvancedRecord, IPv6, "IPv6", "Enable"),
    KEZ_FIELD(AdvancedRecord, DHCP, "DHCP", "Enable"),
    KEZ_FIELD(AdvancedRecord, DHCPv6, "DHCPv6", "Enable"),
    KEZ_FIELD(AdvancedRecord, Bonjour, "Bonjour", "Enable"),
    KEZ_FIELD(AdvancedRecord, WS_Discovery, "WS-Discovery", "Enable"),
    KEZ_FIELD(AdvancedRecord, WS_Scan, "WS-Scan", "Enable"),
    KEZ_FIELD(AdvancedRecord, Telnet, "Telnet", "Enable"),
};

const FlatField security_fields[] = {
    KEZ_FIELD(SecurityAdminRecord, SecurityUser, "SecurityUser", ""),
    KEZ_FIELD(SecurityAdminRecord, SecurityPassword, "SecurityPassword", ""),
};

// "TlVMTA==" is the base64 of the text NULL: no subject, no body.
const FlatField scan_fields[] = {
    KEZ_FIELD(ScanSettingRecord, EnableNetworkFolder, "EnableNetworkFolder", "ON"),
    KEZ_FIELD(ScanSettingRecord, EnableEmail, "EnableEmail", "ON"),
    KEZ_FIELD(ScanSettingRecord, FolderPrefix, "FolderPrefix", "scan"),
    KEZ_FIELD(ScanSettingRecord, FolderFileType, "FolderFileType", "Scan_PDF"),
    KEZ_FIELD(ScanSettingRecord, FolderResolution, "FolderResolution", "DPI_200"),
    KEZ_FIELD(ScanSettingRecord, FolderColor, "FolderColor", "SCAN_COLOR"),
    KEZ_FIELD(ScanSettingRecord, FolderStraightenContent, "FolderStraightenContent", "ON"),
    KEZ_FIELD(ScanSettingRecord, FolderDeleteBlankPage, "FolderDeleteBlankPage", "OFF"),
    KEZ_FIELD(ScanSettingRecord, FolderMisfeedDetection, "FolderMisfeedDetection", "ON"),
    KEZ_FIELD(ScanSettingRecord, FolderCombineDocument, "FolderCombineDocument", "ON"),
    KEZ_FIELD(ScanSettingRecord, EmailSubject, "EmailSubject", "TlVMTA=="),
    {"EmailBodyText", offsetof(ScanSettingRecord, EmailBodyText), sizeof(ScanSettingRecord::EmailBodyText),
     "TlVMTA==", EMAIL_BODY},
    KEZ_FIELD(ScanSettingRecord, EmailPrefix, "EmailPrefix", "scan"),
    KEZ_FIELD(ScanSettingRecord, EmaiFileType, "EmaiFileType", "Scan_PDF"),
    KEZ_FIELD(ScanSettingRecord, EmaiResolution, "EmaiResolution", "DPI_200"),
    KEZ_FIELD(ScanSettingRecord, EmaiColor, "EmaiColor", "SCAN_COLOR"),
    KEZ_FIELD(ScanSettingRecord, EmaiStraightenContent, "EmaiStraightenContent", "ON"),
    KEZ_FIELD(ScanSettingRecord, EmaiDeleteBlankPage, "EmaiDeleteBlankPage", "OFF"),
    KEZ_FIELD(ScanSettingRecord, EmaiMisfeedDetection, "EmaiMisfeedDetection", "ON"),
    KEZ_FIELD(ScanSettingRecord, EmaiCombineDocument, "EmaiCombineDocument", "ON"),
};

#undef KEZ_FIELD

template <size_t N>
constexpr FlatFile flat(const char *path, const char *root, const FlatField (&fields)[N], bool with_children = true)
{
    return {path, root, fields, N, with_children};
}

const FlatFile esmtp_file = flat("/datafs/ESMTP.xml", "netESMTP", esmtp_fields);
const FlatFile ntp_file = flat("/datafs/NTPSetting.xml", "netNTPSetting", ntp_fields);
const FlatFile advanced_file = flat("/datafs/Advanced_setting.xml", "Advanced", advanced_fields);
const FlatFile security_file = flat("/datafs/SecurityAdmin.xml", "netSecuritySetting", security_fields, false);
const FlatFile scan_file = flat("/datafs/ScanSettings.xml", "netScanSetting", scan_fields);
const FlatFile smb_file = {"/datafs/Smb.xml", "netShareFolder", nullptr, 0, false};
const FlatFile address_file = {"/datafs/AddressBook.xml", "netAddressBook", nullptr, 0, false};

// Rewrites a flat file from the record, or with the defaults when record is null: 0 or -1.
int rewrite_flat(const FlatFile &f, const void *record)
{
    mxml_node_t *tree = mxmlNewXML("1.0");
    mxml_node_t *root = tree ? cfg_add_param_node(tree, f.root) : nullptr;
    bool ok = root != nullptr;
    const size_t count = record || f.defaults_have_children ? f.count : 0;
    for (size_t i = 0; ok && i < count; ++i) {
        const FlatField &c = f.fields[i];
        const std::string value = record ? field_text(record, c.offset, c.width) : c.fallback;
        mxml_node_t *node = cfg_add_param_node(root, c.element);
        std::string stored;
        ok = node && stored_value(c.element, value, &stored) &&
             (record && c.setter == EMAIL_BODY ? cfg_set_param_email_body_value(node, stored.c_str())
                                               : cfg_set_param_value(node, stored.c_str())) == 0;
    }
    {
        EditLock lock;
        ok = ok && lock.held() && save_tree(tree, file_path(f.path)) == 0;
    }
    cfg_deinit(tree);
    return ok ? 0 : -1;
}

// A default writer's result: its closing trace's, or -1 when the file could not be written.
int write_defaults(const FlatFile &f, const char *caller, int line)
{
    if (rewrite_flat(f, nullptr) != 0)
        return -1;
    return std::printf(" %s  %s() line %d  \n", f.path, caller, line);
}

// The update_ exports' trace of a record: every field but the passwords.
void trace_record(const FlatFile &f, const void *record, const char *caller)
{
    std::printf("%s\n", caller);
    for (size_t i = 0; i < f.count; ++i)
        if (!is_secret_element(f.fields[i].element))
            std::printf("  %s = %s\n", f.fields[i].element,
                        field_text(record, f.fields[i].offset, f.fields[i].width).c_str());
}

// Adds one element under parent ("" = the top of the document) of file and saves: 0 or -1.
int add_element(const char *parent, const char *element, const char *value, const char *file, Setter setter)
{
    if (!parent || !element || !*element || !value || !file)
        return -1;
    const std::string path = file_path(file);
    EditLock lock;
    if (!lock.held())
        return -1;
    mxml_node_t *tree = cfg_init(path.c_str());
    if (!tree && !*parent)
        tree = mxmlNewXML("1.0");
    mxml_node_t *under = !*parent ? tree : cfg_find_param_node(tree, parent);
    mxml_node_t *node = under ? cfg_add_param_node(under, element) : nullptr;
    std::string stored;
    bool ok = node && stored_value(element, value, &stored) &&
              (*parent && setter == EMAIL_BODY ? cfg_set_param_email_body_value(node, stored.c_str())
                                               : cfg_set_param_value(node, stored.c_str())) == 0 &&
              save_tree(tree, path) == 0;
    cfg_deinit(tree);
    return ok ? 0 : -1;
}

}  // namespace

extern "C" {

int Save_xml_Set(const char *parent, const char *element, const char *value, const char *file)
{
    return add_element(parent, element, value, file, PLAIN);
}

int Save_SMB_xml_Set(const char *parent, const char *element, const char *value)
{
    return add_element(parent, element, value, smb_file.path, PLAIN);
}

int Save_email_body_xml_Set(const char *parent, const char *element, const char *value, const char *file)
{
    return add_element(parent, element, value, file, EMAIL_BODY);
}

int Add_ESMTP_xml(const ESMTPRecord *record) { return record ? rewrite_flat(esmtp_file, record) : -1; }
int Add_NTPServer_xml(const NTPServerRecord *record) { return record ? rewrite_flat(ntp_file, record) : -1; }
int Add_Advanced_xml(const AdvancedRecord *record) { return record ? rewrite_flat(advanced_file, record) : -1; }
int Add_SecurityAdmin_xml(const SecurityAdminRecord *record)
{
    return record ? rewrite_flat(security_file, record) : -1;
}
int Add_ScanSetting_xml(const ScanSettingRecord *record) { return record ? rewrite_flat(scan_file, record) : -1; }

int update_ESMTP(const ESMTPRecord *record)
{
    if (record)
        trace_record(esmtp_file, record, __func__);
    return Add_ESMTP_xml(record);
}

int update_NTPServer(const NTPServerRecord *record)
{
    if (record)
        trace_record(ntp_file, record, __func__);
    return Add_NTPServer_xml(record);
}

int update_Advanced(const AdvancedRecord *record)
{
    if (record)
        trace_record(advanced_file, record, __func__);
    return Add_Advanced_xml(record);
}

int update_SecurityAdmin(const SecurityAdminRecord *record)
{
    if (record)
        trace_record(security_file, record, __func__);
    return Add_SecurityAdmin_xml(record);
}

int update_ScanSetting(const ScanSettingRecord *record)
{
    if (record)
        trace_record(scan_file, record, __func__);
    return Add_ScanSetting_xml(record);
}

int Save_SMB_xml_Default(void) { return write_defaults(smb_file, __func__, __LINE__); }
int Save_AddressBook_xml_Default(void) { return write_defaults(address_file, __func__, __LINE__); }
int Save_ESMTP_xml_Default(void) { return write_defaults(esmtp_file, __func__, __LINE__); }
int Save_NTPServer_xml_Default(void) { return write_defaults(ntp_file, __func__, __LINE__); }
int Save_Advanced_xml_Default(void) { return write_defaults(advanced_file, __func__, __LINE__); }
int Save_SecurityAdmin_xml_Default(void) { return write_defaults(security_file, __func__, __LINE__); }
int Save_ScanSetting_xml_Default(void) { return write_defaults(scan_file, __func__, __LINE__); }

int Del_ESMTP_xml(const char *address)
{
    if (!address)
        return -1;
    LoadedFile f(file_path(esmtp_file.path), esmtp_file.root, __func__);
    if (!f.ok())
        return -1;
    for (mxml_node_t *n = f.root(); n; n = cfg_walk_next(n, f.root(), 1)) {
        char name[1024];
        if (cfg_get_node_pathname(n, f.tree(), name, sizeof name) == 0 &&
            !std::strcmp(name, "netESMTP.EmailAddress") && value_of(n) == address) {
            cfg_del_param_node(n);
            return f.save() == 0 ? 0 : -1;
        }
    }
    return 0;
}

}  // extern "C"
