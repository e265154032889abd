// Reserve (stored) jobs: filing a posted StoredJobRequest into ReserveJobs.xml (and its copy for
// the main device program), the job's own settings file and the scanner's reserve-job list;
// deleting, checking and expiring filed jobs.
//
// A job's PIN is kept only in a protected form: a random salt and the SHA-256 of salt and PIN
// ("sha256$<salt>$<digest>", hex), compared in constant time; it is never traced. The scanner's
// own list entry carries the PIN for the panel, as the scanner-control protocol defines it.
#include "reserve_jobs.hpp"

#include <fcntl.h>
#include <mxml.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "davu/library_state.hpp"
#include "escl/engine/escl_engine.h"
#include "escl/file_stamp.hpp"
#include "platform/cfg/libcfg.h"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"

namespace kez::escl {

namespace {

const char *const kRoot = "scan:ScanSettingsType";
const char *const kEntry = "scan:StoredJobRequest";

std::time_t system_now() { return std::time(nullptr); }
std::time_t (*reserve_now)() = system_now;

// One change of the reserve files at a time in this process.
std::mutex reserve_mutex;

// The expiry check as last made: the list's file as it was then and the soonest time one of its
// jobs expires. Until then an unchanged list has nothing to expire, so the status poll that runs
// the check need not read it. Guarded by reserve_mutex.
struct ExpiryCheck {
    bool valid = false;
    FileStamp list;
    long due = 0;
};
ExpiryCheck last_expiry_check;

std::string eSCL_file(const std::string &name) { return kez::path("/tmp/xml_tickets/eSCL/" + name); }
std::string job_file(int id) { return eSCL_file(std::to_string(id) + ".xml"); }

// ---- PIN protection ------------------------------------------------------------------------

std::string hex(const unsigned char *p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string pin_digest(const std::string &salt_hex, const std::string &pin)
{
    unsigned char d[SHA256_DIGEST_LENGTH];
    std::string data = salt_hex + pin;
    SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), d);
    return hex(d, sizeof d);
}

}  // namespace

std::string protect_pin(const std::string &pin)
{
    if (pin.empty())
        return "";
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        return "";
    const std::string s = hex(salt, sizeof salt);
    return "sha256$" + s + "$" + pin_digest(s, pin);
}

namespace {

bool pin_matches(const std::string &stored, const std::string &pin)
{
    if (stored.empty())
        return pin.empty();
    const size_t a = stored.find('$'), b = stored.rfind('$');
    if (a == std::string::npos || b == a)
        return false;
    const std::string want = stored.substr(b + 1);
    const std::string got = pin_digest(stored.substr(a + 1, b - a - 1), pin);
    return want.size() == got.size() && CRYPTO_memcmp(want.data(), got.data(), got.size()) == 0;
}

// ---- the reserve file ----------------------------------------------------------------------

// Local name of an element (without its prefix).
const char *local_name(mxml_node_t *n)
{
    const char *name = mxmlGetElement(n);
    if (!name)
        return nullptr;
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The first child element of parent with that local name, or null.
mxml_node_t *child(mxml_node_t *parent, const char *local)
{
    for (mxml_node_t *c = mxmlGetFirstChild(parent); c; c = mxmlGetNextSibling(c)) {
        const char *n = local_name(c);
        if (n && std::strcmp(n, local) == 0)
            return c;
    }
    return nullptr;
}

std::string value_of(mxml_node_t *parent, const char *local)
{
    mxml_node_t *c = child(parent, local);
    char buf[1024] = "";
    if (c)
        cfg_get_param_value(c, buf, sizeof buf);
    return buf;
}

int job_id_of(mxml_node_t *entry) { return std::atoi(value_of(entry, "JobUri").c_str()); }

// The filed jobs' elements.
std::vector<mxml_node_t *> entries(mxml_node_t *root)
{
    std::vector<mxml_node_t *> v;
    for (mxml_node_t *c = mxmlGetFirstChild(root); c; c = mxmlGetNextSibling(c))
        if (mxmlGetElement(c) && std::strcmp(mxmlGetElement(c), kEntry) == 0)
            v.push_back(c);
    return v;
}

// The web server's and the main device program's instances of this library both change
// ReserveJobs.xml, each by loading, changing and saving it whole: without a lock between the
// processes, one's change (a filed job, a deletion) is lost when the other saves. The wait for
// the lock is bounded, so a stuck peer cannot hold a request forever.
class ProcessLock {
public:
    ProcessLock()
    {
        fd_ = ::open(eSCL_file("ReserveJobs.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        for (int i = 0; fd_ >= 0 && i < kReserveLockTries; ++i) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kReserveLockPollMs));
        }
        std::printf("%s is locked by another process, given up\n", "ReserveJobs.xml");
    }
    ~ProcessLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// ReserveJobs.xml, made with an empty list when there is none yet; held under the lock of the
// processes (root is null when the lock was not had).
struct ReserveFile {
    ProcessLock lock;
    mxml_node_t *tree = nullptr;
    mxml_node_t *root = nullptr;
    bool existed = false;  // the list was read from its file (not made empty here)
    ReserveFile()
    {
        if (!lock.held())
            return;
        tree = cfg_init(eSCL_file("ReserveJobs.xml").c_str());
        existed = tree != nullptr;
        if (!tree) {
            tree = mxmlNewXML("1.0");
            mxml_node_t *r = mxmlNewElement(tree, kRoot);
            mxmlElementSetAttr(r, "xmlns:scan", "http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03");
            mxmlElementSetAttr(r, "xmlns:pwg", "http://www.pwg.org/schemas/2010/12/sm");
        }
        root = cfg_find_param_node(tree, kRoot);
        if (!root)
            std::printf("%s didn't find!\n", "ReserveJobs.xml");
    }
    ~ReserveFile() { cfg_deinit(tree); }
    ReserveFile(const ReserveFile &) = delete;
    ReserveFile &operator=(const ReserveFile &) = delete;

    // Saves the list, then its copy for the main device program once that program no longer
    // reads the copy. The wait is bounded: the copy is replaced whole, so a reader that is
    // still there never sees half a file.
    void save()
    {
        cfg_save_file(tree, eSCL_file("ReserveJobs.xml").c_str());
        const std::string touch = eSCL_file("ReserveJobs_Touch.xml");
        for (int i = 0; i < kReserveTouchWaitSteps && access(touch.c_str(), F_OK) == 0; ++i) {
            std::printf("ReserveJobs_Touch.xml file exists\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        cfg_save_file(tree, eSCL_file("ReserveJobs_Copy.xml").c_str());
    }
};

// The most stored jobs the capabilities allow (StoredJobRequestSupport's first value).
int max_stored_jobs()
{
    mxml_node_t *caps = cfg_init(kez::path("/web/eSCL/ScannerCapabilities").c_str());
    int n = KVCC_RJ_MAX;
    if (caps) {
        mxml_node_t *m = cfg_find_param_node(
            caps, "scan:ScannerCapabilities.scan:StoredJobRequestSupport.scan:MaxStoredJobRequests");
        char buf[32] = "";
        if (m && cfg_get_param_value(m, buf, sizeof buf) == 0 && buf[0])
            n = std::atoi(buf);
        cfg_deinit(caps);
    }
    return n;
}

// Writes a file whole with mode 0600; 0 or -1.
int write_private(const std::string &path, const std::string &text)
{
    const std::string tmp = path + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

bool delete_entry(int id, bool save_only_when_found)
{
    ReserveFile f;
    if (!f.root)
        return false;
    bool found = false;
    for (mxml_node_t *e : entries(f.root)) {
        std::printf("~~~!!! Job_Name = %s \n", value_of(e, "JobName").c_str());
        if (job_id_of(e) == id) {
            std::printf("~~~!!! Job_ID = %d \n", id);
            cfg_del_param_node(e);
            found = true;
        }
    }
    if (found || !save_only_when_found) {
        f.save();
        ::unlink(job_file(id).c_str());
    }
    return found;
}

}  // namespace

void reserve_set_clock(std::time_t (*now)())
{
    reserve_now = now ? now : system_now;
}

std::string reserve_job_file(int job_id)
{
    return job_file(job_id);
}

std::string reserve_job_settings(int job_id)
{
    FILE *in = std::fopen(job_file(job_id).c_str(), "rb");
    if (!in)
        return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        s.append(buf, n);
    std::fclose(in);
    return s;
}

int reserve_job_list_full()
{
    return ChkRJlistNum(kez::davu::davu_kvc_fd);
}

int file_reserve_job(const char *body, int length, int newest_job_id)
{
    std::printf("gsoap mode:%s\n", "parse_ReserveScanJob");
    if (!body || length <= 0)
        return -1;
    const std::string text(body, size_t(length));
    mxml_node_t *settings = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
    if (!settings)
        return -1;
    int rc = -1;
    mxml_node_t *request_root = nullptr;
    for (mxml_node_t *n = mxmlGetFirstChild(settings); n && !request_root; n = mxmlGetNextSibling(n))
        if (mxmlGetElement(n) && mxmlGetElement(n)[0] != '?')
            request_root = n;
    mxml_node_t *request = request_root ? child(request_root, "StoredJobRequest") : nullptr;
    const int id = newest_job_id + 1;
    const std::time_t now = reserve_now();
    std::string name, pin;
    if (request) {
        name = value_of(request, "JobName");
        pin = value_of(request, "PIN");
    }

    std::unique_lock<std::mutex> lock(reserve_mutex);
    ReserveFile f;
    mxml_node_t *tmpl = cfg_init(eSCL_file("res.xml").c_str());
    mxml_node_t *entry = tmpl ? cfg_find_param_node(tmpl, (std::string("root.") + kEntry).c_str()) : nullptr;
    if (!request) {
        std::printf("%s:%d: no stored-job request\n", __func__, __LINE__);
    } else if (name.size() > size_t(KVCC_RJ_PIN_OFF - KVCC_RJ_NAME_OFF - 1) ||
               pin.size() > size_t(KVCC_RJ_ID_OFF - KVCC_RJ_PIN_OFF - 1)) {
        // The scanner's list holds at most that much; a cut PIN could never be matched.
        std::printf("%s:%d: job name or PIN too long for the scanner's list\n", __func__, __LINE__);
    } else if (!f.root) {
        // traced by ReserveFile
    } else if (int(entries(f.root).size()) >= max_stored_jobs()) {
        std::printf("Return 409 since the stored-job limit is reached\n");
    } else if (!tmpl) {
        std::printf("unable to open %s %s%d\n", eSCL_file("res.xml").c_str(), __func__, __LINE__);
    } else if (!entry) {
        std::printf("unable to find %s in %s\n", kEntry, "res.xml");
    } else {
        char number[32];
        std::snprintf(number, sizeof number, "%ld", long(now));
        const std::string protected_pin = protect_pin(pin);
        struct {
            const char *local;
            std::string value;
        } fields[] = {{"JobName", name}, {"Time", number}, {"PIN", protected_pin}, {"JobUri", std::to_string(id)}};
        for (auto &fv : fields) {
            mxml_node_t *c = child(entry, fv.local);
            if (c)
                cfg_set_param_value(c, fv.value.c_str());
        }
        // The job's own settings, with its name and PIN emptied, are written first: the job is
        // listed (and can be started from the panel) only once its settings are there, and a
        // refused POST leaves nothing filed.
        for (const char *local : {"JobName", "PIN"})
            if (mxml_node_t *c = child(request, local))
                while (mxml_node_t *text = mxmlGetFirstChild(c))
                    mxmlDelete(text);
        mxmlSetElement(request_root, kRoot);
        char *saved = mxmlSaveAllocString(settings, MXML_NO_CALLBACK);
        if (!pin.empty() && protected_pin.empty()) {
            // Filed without its protection, the job would open with no PIN at all.
            std::printf("%s:%d: cannot protect the PIN\n", __func__, __LINE__);
        } else if (!saved || write_private(job_file(id), saved) != 0) {
            std::printf("%s:%d: cannot write %s\n", __func__, __LINE__, job_file(id).c_str());
        } else {
            mxmlRemove(entry);
            mxmlAdd(f.root, MXML_ADD_AFTER, MXML_ADD_TO_PARENT, entry);
            f.save();
            std::printf("jobid=%d\n", id);
            std::printf("jobexist=%s\n", name.c_str());
            AddRJlistToKVC(kez::davu::davu_kvc_fd, id, int(now), name.c_str(), pin.c_str());
            rc = 200;
        }
        std::free(saved);
    }
    if (tmpl)
        cfg_deinit(tmpl);
    mxmlDelete(settings);
    return rc;
}

}  // namespace kez::escl

using namespace kez::escl;

extern "C" {

int ChkRJlistNum(int fd)
{
    uint8_t count[4] = {};
    if (kvcc_read_H1_RJList(fd, count, sizeof count, KVCC_RJ_SEL_COUNT) != 0)
        return 0;
    return kez::le32(count) >= KVCC_RJ_MAX ? -1 : 0;
}

int AddRJlistToKVC(int fd, int job_id, int time, const char *name, const char *pin)
{
    uint8_t entry[KVCC_RJ_ENTRY_SIZE] = {};
    std::snprintf(reinterpret_cast<char *>(entry + KVCC_RJ_NAME_OFF), KVCC_RJ_PIN_OFF - KVCC_RJ_NAME_OFF, "%s",
                  name ? name : "");
    std::snprintf(reinterpret_cast<char *>(entry + KVCC_RJ_PIN_OFF), KVCC_RJ_ID_OFF - KVCC_RJ_PIN_OFF, "%s",
                  pin ? pin : "");
    kez::put_le32(entry + KVCC_RJ_ID_OFF, uint32_t(job_id));
    kez::put_le32(entry + KVCC_RJ_TIME_OFF, uint32_t(time));
    kvcc_write_H1_RJList(fd, entry, KVCC_RJ_OP_ADD);
    return 0;
}

int escl_RemoveRJPCList(int fd, int job_id)
{
    uint8_t count[4] = {};
    if (kvcc_read_H1_RJList(fd, count, sizeof count, KVCC_RJ_SEL_COUNT) != 0)
        return 200;
    const uint32_t n = std::min<uint32_t>(kez::le32(count), KVCC_RJ_MAX);
    std::vector<uint8_t> list(size_t(n) * KVCC_RJ_ENTRY_SIZE);
    if (n == 0 || kvcc_read_H1_RJList(fd, list.data(), int(list.size()), KVCC_RJ_SEL_ENTRIES) != 0)
        return 200;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t *e = list.data() + size_t(i) * KVCC_RJ_ENTRY_SIZE;
        if (int(kez::le32(e + KVCC_RJ_ID_OFF)) == job_id) {
            std::printf("Find %d jobid is %d to delete...\n", i, job_id);
            kvcc_write_H1_RJList(fd, e, KVCC_RJ_OP_REMOVE);
        }
    }
    return 200;
}

int parse_ReserveScanJob_delete(const char *, int job_id)
{
    std::lock_guard<std::mutex> g(reserve_mutex);
    delete_entry(job_id, false);
    return 0;
}

int parse_ReserveScanJob_deleteByID(int job_id)
{
    std::lock_guard<std::mutex> g(reserve_mutex);
    return delete_entry(job_id, true) ? 0 : -1;
}

int parse_ReserveScanJob_Setting(const char *, int job_id)
{
    std::lock_guard<std::mutex> g(reserve_mutex);
    ReserveFile f;
    if (f.root)
        for (mxml_node_t *e : entries(f.root))
            if (job_id_of(e) == job_id)
                return 0;
    std::printf("NNNNNNNNNNNNNNNNNNNNN~~checkName = %d \n", 0);
    return -1;
}

int parse_ReserveScanJob_CheckTime(void)
{
    std::lock_guard<std::mutex> g(reserve_mutex);
    const std::string list = eSCL_file("ReserveJobs.xml");
    const std::time_t now = reserve_now();
    ExpiryCheck &last = last_expiry_check;
    if (last.valid && long(now) <= last.due && last.list == file_stamp(list))
        return 0;
    ReserveFile f;
    if (!f.root)
        return 0;
    bool expired = false;
    long due = std::numeric_limits<long>::max();
    for (mxml_node_t *e : entries(f.root)) {
        const long set = std::atol(value_of(e, "Time").c_str());
        const long age = long(now) - set;
        std::printf("~~~!!! CheckSetTime = %ld \n", set);
        std::printf("~~~!!! DiffTime_value = %ld \n", age);
        if (age > kReserveJobLifetime) {
            ::unlink(job_file(job_id_of(e)).c_str());
            cfg_del_param_node(e);
            expired = true;
        } else {
            due = std::min(due, set + long(kReserveJobLifetime));
        }
    }
    // The list is rewritten only when a job left it (or it did not exist yet), not on every poll.
    if (expired || !f.existed)
        cfg_save_file(f.tree, list.c_str());
    last = ExpiryCheck{true, file_stamp(list), due};
    return 0;
}

int eSCL_SetReserveJob_Panel(const char *name, int job_id)
{
    return parse_ReserveScanJob_Setting(name, job_id) == 0 ? 0 : -1;
}

int eSCL_ReserveJob_CheckPIN(int job_id, const char *pin)
{
    std::lock_guard<std::mutex> g(reserve_mutex);
    ReserveFile f;
    if (f.root)
        for (mxml_node_t *e : entries(f.root))
            if (job_id_of(e) == job_id)
                return pin_matches(value_of(e, "PIN"), pin ? pin : "") ? 0 : -1;
    return -1;
}

}  // extern "C"
