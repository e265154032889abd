// The manifest and the ScannerCapabilities document: the capabilities file that start-up put in
// place is patched with the device's identity and a few fixed capabilities. The patch is made
// again only when what it is made from changed (the link, the identity, the memory size, the host
// name, or the file itself); otherwise a request is served the bytes of the last patch.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "davuparser.h"
#include "escl_documents.hpp"
#include "file_stamp.hpp"
#include "libcfg.h"

namespace {

using namespace kez::escl;

const char *const root_name = "scan:ScannerCapabilities";

// The device's identity from the NVRAM image, read once per process (once it could be read).
struct Identity {
    std::string serial;
    std::string uuid;
};

Identity device_identity()
{
    static std::mutex lock;
    static bool loaded = false;
    static Identity identity;
    std::lock_guard<std::mutex> guard(lock);
    if (!loaded) {
        kez::nvramtable image{};
        if (kez::read_nvram(image) == 0) {
            identity.serial = kez::nvram_serial_number(image);
            identity.uuid = kez::nvram_uuid(image);
            loaded = true;
        }
    }
    return identity;
}

// Adds <name>text</name> below parent unless such a child is there already, so that neither a
// second request, nor the other host process, nor a restart adds it twice.
void add_child_once(mxml_node_t *parent, const char *name, const char *text)
{
    for (mxml_node_t *c = mxmlGetFirstChild(parent); c; c = mxmlGetNextSibling(c)) {
        if (mxmlGetType(c) != MXML_ELEMENT || std::strcmp(mxmlGetElement(c), name) != 0)
            continue;
        char value[2048];
        if (cfg_get_param_value(c, value, sizeof value) == 0 && !std::strcmp(value, text))
            return;
    }
    mxml_node_t *child = mxmlNewElement(parent, name);
    if (child)
        mxmlNewOpaque(child, text);
}

// Memory size of the main board in MB, from /tmp/ftdram.txt; 0 when unknown.
long dram_size()
{
    std::string text;
    if (kez::read_FW_dram_size(text) != 0)
        return 0;
    return std::strtol(text.c_str(), nullptr, 10);
}

std::string host_name()
{
    char name[65] = "";
    if (gethostname(name, 64) != 0)
        name[0] = '\0';
    name[64] = '\0';
    return name;
}

// The patch of one node, by its dotted path.
void patch_node(mxml_node_t *node, const std::string &path, int link, const Identity &id, long dram,
                const std::string &host)
{
    const std::string caps = root_name;
    const bool https = link == ESCL_LINK_HTTPS;
    char text[256];
    if (path == caps + ".scan:Adf.scan:AdfOptions") {
        add_child_once(node, "scan:AdfOption", "SelectSinglePage");
        add_child_once(node, "scan:AdfOption", "MultipickDetection");
    } else if (path == caps + ".scan:MultipickDetectionActionSupport") {
        add_child_once(node, "scan:MultipickDetectionAction", "StopJob");
    } else if (path == caps + ".scan:GammaSupport.scan:Normal") {
        cfg_set_param_value(node, "180");
    } else if (path == caps + ".scan:BrightnessSupport.scan:Normal") {
        cfg_set_param_value(node, "996");
    } else if (path == caps + ".scan:ContrastSupport.scan:Normal") {
        cfg_set_param_value(node, "996");
    } else if (path == caps + ".scan:HighlightSupport.scan:Normal") {
        cfg_set_param_value(node, "1482");
    } else if (path == caps + ".scan:ShadowSupport.scan:Normal") {
        cfg_set_param_value(node, "101");
    } else if (path == caps + ".scan:Adf.scan:AdfDuplexInputCaps.scan:MaxHeight") {
        if (dram > 256)
            cfg_set_param_value(node, "36600");
    } else if (path == caps + ".scan:CarrierSheetSupport") {
        cfg_set_param_value(node, "true");
    } else if (path == caps + ".scan:CompressionFactorSupport.scan:Normal") {
        cfg_set_param_value(node, link == ESCL_LINK_USB ? "2" : "4");
    } else if (path == caps + ".scan:Adf.scan:AdfSimplexInputCaps.scan:SettingProfiles.scan:SettingProfile.scan:DocumentFormats" ||
               path == caps + ".scan:Adf.scan:AdfDuplexInputCaps.scan:SettingProfiles.scan:SettingProfile.scan:DocumentFormats") {
        add_child_once(node, "scan:DocumentFormatExt", "application/vnd.zq.continuous-perforated-sheet+jpeg");
    } else if (path == caps + ".scan:AdminURI") {
        std::snprintf(text, sizeof text, https ? "https://%s.local/index.htm" : "http://%s.local/index.htm", host.c_str());
        cfg_set_param_value(node, text);
    } else if (path == caps + ".scan:IconURI") {
        std::snprintf(text, sizeof text, https ? "https://%s.local/icon.png" : "http://%s.local:8080/icon.png",
                      host.c_str());
        cfg_set_param_value(node, text);
    } else if (path == caps + ".pwg:MakeAndModel") {
        std::printf("Update MakeAndModel.........\n");
        cfg_set_param_value(node, "ZQ Corvane Pro T6300 kqd2");
    } else if (path == caps + ".pwg:SerialNumber") {
        if (!id.serial.empty())
            cfg_set_param_value(node, id.serial.c_str());
    } else if (path == caps + ".scan:UUID") {
        if (!id.uuid.empty())
            cfg_set_param_value(node, id.uuid.c_str());
    }
}

// The file open and exclusively locked, or -1. The patch replaces the file by a rename, so a
// lock won on a file that another patch has replaced meanwhile guards nothing: the lock is
// taken again on the file now at the path.
int open_locked_current(const std::string &path)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (common_lock_file(fd, "WRITE", LOCK_EX, "patch_capabilities") != 0) {
            close(fd);
            return -1;
        }
        struct stat held, now;
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino)
            return fd;
        common_lock_file(fd, "WRITE", LOCK_UN, "patch_capabilities");
        close(fd);
    }
    return -1;
}

// The bytes of the file now at the path and the stamp of that same file. The patch replaces the
// file by a rename, so these bytes are the file's for as long as its stamp stays. Not locked: the
// caller holds the lock of the file it patched, which may be the same file.
bool read_with_stamp(const std::string &path, std::string *bytes, FileStamp *stamp)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char *text = nullptr;
    int length = 0;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && kez::davu::read_whole_fd(fd, &text, &length) == 0;
    if (ok) {
        bytes->assign(text, size_t(length));
        *stamp = file_stamp(st);
    }
    std::free(text);
    close(fd);
    return ok;
}

// What a patch is made from, and the capabilities file it left.
struct PatchBasis {
    int link = 0;
    std::string serial, uuid, host;
    FileStamp dram_file;
    FileStamp capabilities;
    bool operator==(const PatchBasis &o) const
    {
        return link == o.link && serial == o.serial && uuid == o.uuid && host == o.host && dram_file == o.dram_file &&
               capabilities == o.capabilities;
    }
};

PatchBasis basis_now(int link)
{
    const Identity id = device_identity();
    return PatchBasis{link, id.serial, id.uuid, host_name(), file_stamp(kez::path("/tmp/ftdram.txt")),
                      file_stamp(capabilities_path())};
}

// Patches the capabilities file in place; the file's lock is held from the load to the save, and
// over the reading back of what was saved. False when the file could not be patched.
bool patch_capabilities(const PatchBasis &basis, std::string *saved, FileStamp *saved_stamp)
{
    const std::string path = capabilities_path();
    const Identity id{basis.serial, basis.uuid};
    const long dram = dram_size();

    int fd = open_locked_current(path);
    if (fd < 0)
        return false;
    mxml_node_t *tree = cfg_init(path.c_str());
    mxml_node_t *root = tree ? cfg_find_param_node(tree, root_name) : nullptr;
    if (root) {
        // The nodes are collected first: patching adds children that the walk must not visit.
        std::vector<std::pair<mxml_node_t *, std::string>> nodes;
        char name[1024];
        for (mxml_node_t *n = root; n; n = cfg_walk_next(n, root, 1))
            if (cfg_get_node_pathname(n, tree, name, sizeof name) == 0)
                nodes.emplace_back(n, name);
        for (auto &n : nodes)
            patch_node(n.first, n.second, basis.link, id, dram, basis.host);
        cfg_save_file(tree, path.c_str());
    }
    cfg_deinit(tree);
    const bool ok = root && read_with_stamp(path, saved, saved_stamp);
    common_lock_file(fd, "WRITE", LOCK_UN, "patch_capabilities");
    close(fd);
    return ok;
}

// The document of the last patch and what it was made from.
class CapabilitiesCache {
public:
    // The document for this link, patched again when its basis changed; false when there is none.
    bool document(int link, std::string *out)
    {
        PatchBasis now = basis_now(link);
        {
            std::lock_guard<std::mutex> g(lock_);
            if (valid_ && now == basis_) {
                *out = bytes_;
                return true;
            }
        }
        // One patch at a time in this process; the file lock orders it with the other process.
        std::lock_guard<std::mutex> p(patching_);
        std::string bytes;
        FileStamp stamp;
        if (!patch_capabilities(now, &bytes, &stamp)) {
            std::lock_guard<std::mutex> g(lock_);
            valid_ = false;
            return false;
        }
        now.capabilities = stamp;
        std::lock_guard<std::mutex> g(lock_);
        valid_ = true;
        basis_ = now;
        bytes_ = bytes;
        *out = bytes_;
        return true;
    }

private:
    std::mutex lock_;      // basis_, bytes_, valid_
    std::mutex patching_;  // one patch at a time
    bool valid_ = false;
    PatchBasis basis_;
    std::string bytes_;
};

// Never destroyed: a request thread may still read it while the host exits.
CapabilitiesCache &capabilities_cache()
{
    static CapabilitiesCache &cache = *new CapabilitiesCache;
    return cache;
}

}  // namespace

extern "C" {

int eSCL_GetManifest(char **out, int *length)
{
    return common_read_file_data(manifest_path().c_str(), out, length);
}

int eSCL_GetScanCapa2(char **out, int *length, int link)
{
    std::printf("is_https==============>%d\n", link);
    std::string document;
    const bool patched = capabilities_cache().document(link, &document);
    if (!out || !length)
        return 0;
    // A file that could not be patched is served as it is.
    if (!patched)
        return common_read_file_data(capabilities_path().c_str(), out, length);
    return copy_out(document, out, length);
}

int eSCL_GetScanCapa(char **out, int *length, int link)
{
    eSCL_GetScanCapa2(out, length, link);
    return 0;
}

}  // extern "C"
