// The image-receive thread of one scan: reads each block record from the action server, offers
// it to the web server, waits until the web server has sent the block and acknowledges it. Also
// the hand-over exports the web server calls, the end-of-side semaphore and the crash handler.
// Both sides of the hand-over wait on handover_cv: the offer wakes the web server, the "sent"
// notice wakes the thread, so a block is acknowledged as soon as its bytes are in the sender's
// hands.
#include <execinfo.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "escl/engine/engine_state.hpp"

namespace kez::escl {

namespace {

// The end-of-side semaphore. The host destroys it with every wait and initialises it again; the
// guard keeps a post from reaching a destroyed semaphore.
sem_t esclscan_action_sem;
bool esclscan_sem_ready = false;
std::mutex esclscan_sem_guard;

// Serialises thread creation with the thread's own end, so the handle is never stale.
std::mutex thread_lock;

// The link of a network client is checked every step while a block waits to be sent.
constexpr std::chrono::milliseconds kLinkCheckStep{5};
constexpr long kNetworkTimeoutSeconds = 300;

bool is_duplex_mode(uint32_t m) { return m == 4 || m == 7 || m == 12; }

// First byte of a small status file, 0 when it cannot be read.
char read_flag_file(const char *fixed)
{
    int fd = ::open(kez::path(fixed).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char c = 0;
    if (::read(fd, &c, 1) != 1)
        c = 0;
    ::close(fd);
    return c;
}

// Link checks while a block waits; true when the client's link is gone.
bool link_lost(int source)
{
    switch (source) {
    case ESCL_SRC_ETH0:
        if (read_flag_file("/sys/class/net/eth0/carrier") != '1') {
            std::printf("ETH DISCONNECT>>>>>>>\n");
            return true;
        }
        return false;
    case ESCL_SRC_WLAN0:
    case ESCL_SRC_WLAN1: {
        const bool w0 = source == ESCL_SRC_WLAN0;
        char c = read_flag_file(w0 ? "/sys/class/net/wlan0/carrier" : "/sys/class/net/wlan1/carrier");
        if (c == 0 || c == '0') {
            std::printf(w0 ? "WLAN0 DISCONNECT>>>>>>>\n" : "WLAN1 DISCONNECT>>>>>>>\n");
            return true;
        }
        if (w0 && read_flag_file("/sys/class/net/eth0/carrier") == '1') {
            std::printf("Use WLAN0 but Detect LAN cable in>>>>>>>\n");
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// How long a network client may leave an offered block unsent before the scan is cancelled; a
// test may shorten it (KEZ_ESCL_BLOCK_DEADLINE_S, whole seconds).
std::chrono::seconds block_deadline()
{
    static const std::chrono::seconds deadline = [] {
        const char *v = std::getenv("KEZ_ESCL_BLOCK_DEADLINE_S");
        char *end = nullptr;
        const long n = v && *v ? std::strtol(v, &end, 10) : 0;
        return std::chrono::seconds(end && *end == '\0' && n > 0 && n <= kNetworkTimeoutSeconds ? n
                                                                                                : kNetworkTimeoutSeconds);
    }();
    return deadline;
}

// Waits until the web server has sent the offered block or a cancel is asked for. The hand-over
// wakes the wait at once; every link-check step without it runs the checks of the client's link.
// True when the block was sent.
bool wait_block_sent()
{
    const int source = g_esclscan_src;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + block_deadline();
    std::unique_lock<std::mutex> lk(handover_mutex);
    for (;;) {
        if (handover_cv.wait_for(lk, kLinkCheckStep, [] { return m_isCurrnetBlockSent || cancelflag != 0; }))
            return m_isCurrnetBlockSent != 0;
        lk.unlock();
        if (source == ESCL_SRC_USB) {
            if (read_flag_file("/proc/kez_usbd/connect") == '0')
                return false;
            lk.lock();
            continue;  // a USB client waits on
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            cancelflag = 3;
            std::printf("Scan Timeout>>>>>>>timeout_count=%lld\n",
                        (long long)((now - start) / kLinkCheckStep));
            return false;
        }
        if (link_lost(source)) {
            cancelflag = 3;
            return false;
        }
        lk.lock();
    }
}

// One 16-byte command on the image socket and its 64-byte answer.
bool block_exchange(int fd, uint8_t sub, BlockImageStatus *rec)
{
    const ActionCommandWire w = kez::wire(kez::make_action_command(KEZ_OP_IMAGE, sub, 0, 0));
    if (sock_write_full(fd, w.data(), w.size()) != 0)
        return false;
    BlockImageStatusWire r{};
    if (sock_read_full(fd, r.data(), r.size()) != 0)
        return false;
    kez::from_wire(r.data(), *rec);
    return true;
}

bool read_record(int fd, BlockImageStatus *rec)
{
    BlockImageStatusWire r{};
    if (sock_read_full(fd, r.data(), r.size()) != 0)
        return false;
    kez::from_wire(r.data(), *rec);
    return true;
}

bool acknowledge(int fd)
{
    uint8_t one[4];
    kez::put_le32(one, KEZ_BLOCK_ACK);
    return sock_write_full(fd, one, sizeof one) == 0;
}

// Job state of a record that ends the scan; also sets the cancel reason.
void record_end_state(uint32_t code)
{
    if (code == KVCE_FW_SCN_ABORT_SCAN) {
        cancelflag = 2;
        std::printf("dwLastErr == KVCE_FW_SCN_ABORT_SCAN\n");
        set_scan_scanning_jobstatus(ESCL_JOB_CANCELLED);
    } else if (code == KVCE_JOB_CANCELLED) {
        cancelflag = 2;
        set_scan_scanning_jobstatus(ESCL_JOB_CANCELLED_DEV);
    } else {
        cancelflag = 3;
        {
            std::lock_guard<std::mutex> g(scan_job_mutex);
            scan_errcode = int(code);
        }
        // A reserved job that failed is not left Processing either: a job that can no longer run
        // would refuse every later scan with 503.
        set_scan_scanning_jobstatus(ESCL_JOB_ABORTED);
    }
}

// ---- the receive loop, step by step ---------------------------------------------------------

// What one receive thread keeps from record to record.
struct Receiver {
    int fd;
    int sides_per_page;
    int sides_left;
    int ring = 0;  // unknown until the first record
    int position = 0;
    int completed_index = 0;
    bool first_pass = true;
};

// The job's counters and image information start empty; the job becomes Pending (a reserved job
// Processing).
void start_job(int job_id)
{
    std::printf("%s.....\n", "set_scanjob_default_stat");
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        scan_job_status = 0;
        scan_errcode = 0;
        scan_image_count = 0;
        send_image_count = 0;
        front_side_count = 0;
        back_side_count = 0;
        scan_imginfo_idx = 0;
        imageinfolist.clear();
    }
    // cancelflag was cleared when the thread was created: a cancel that arrives between the
    // start's answer and this point is kept.
    if (g_is_reserverdjobsScan != 0) {
        set_scan_scanning_jobstatus(ESCL_JOB_SCANNING);
    } else {
        escl_setScanningJobID(job_id);
        set_scan_scanning_jobstatus(ESCL_JOB_CREATED);
    }
    scanning_sts_change = 1;
}

// A cancel was asked for: the job is Canceled, the scanner is told and its answer offered.
void cancel_job(const Receiver &r)
{
    set_scan_scanning_jobstatus(ESCL_JOB_CANCELLED);
    BlockImageStatus rec{};
    if (!block_exchange(r.fd, KEZ_SUB_CANCEL, &rec))
        rec.dwLastErr = KVCE_JOB_CANCELLED;
    offer_record(rec, r.position);
    std::this_thread::sleep_for(kLinkCheckStep);
    post_esclscan_sem();
    std::lock_guard<std::mutex> g(scan_job_mutex);
    scan_errcode = int(rec.dwLastErr);
}

// Asks for the next block record; false (the job Aborted and its end offered) when the action
// server went away.
bool fetch_record(const Receiver &r, BlockImageStatus *rec)
{
    if (block_exchange(r.fd, KEZ_SUB_BLOCKSTATUS, rec))
        return true;
    std::printf("%s:%d:scan happen error=lost image socket\n", __func__, __LINE__);
    cancelflag = 3;
    *rec = BlockImageStatus{};
    rec->dwLastErr = KVCE_BUF4_NO_DATA;
    set_scan_scanning_jobstatus(ESCL_JOB_ABORTED);
    offer_record(*rec, r.position);
    post_esclscan_sem();
    return false;
}

// Counts what the record begins or completes: a side begun, the ring size, an error's job
// state, a completed side's image information. True when the record completes a side, whose
// counts the job list is then given (after the offer, see hand_over).
bool note_record(Receiver &r, const BlockImageStatus &rec)
{
    if (!m_isBlockReady) {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        ++scan_image_count;
        m_isBlockReady = 1;
    }
    if (r.first_pass) {
        r.first_pass = false;
        set_scan_scanning_jobstatus(ESCL_JOB_SCANNING);
    }
    if (r.ring == 0 && rec.dwRingBlocks > 0)
        r.ring = int(rec.dwRingBlocks);
    if (kez::kvce_is_error(rec.dwLastErr))
        record_end_state(rec.dwLastErr);
    if (rec.dwLastErr != KVCE_END_OF_SIDE)
        return false;
    ImageInfo info{r.completed_index, rec.bySide, int(rec.dwPixelsPerLine), int(rec.dwPageLines),
                   int(rec.dwBytesPerLine), rec.byDetectedColor, int(rec.dwAutoModeWord & 0xFFFF), rec.byDataCheck};
    std::printf("===>pblk_status->byDataCheck =%d\n", rec.byDataCheck);
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        imageinfolist.push_back(info);
        if (rec.bySide == 1)
            ++back_side_count;
        else
            ++front_side_count;
        ++r.completed_index;
        ++send_image_count;
    }
    return true;
}

// Offers the record at the current ring position and moves the position on; a data block is
// waited for until the web server has sent it (an error record is not). True when it was sent.
// A completed side's counts are written to the job list after the offer: the write takes longer
// than the web server needs for a block, and the side's end reaches the client only after the
// block is acknowledged, so no client sees the side end before its counts.
bool hand_over(Receiver &r, const BlockImageStatus &rec, bool side_completed)
{
    offer_record(rec, r.position);
    r.position = r.ring > 0 ? (r.position + 1) % r.ring : r.position + 1;
    if (side_completed)
        set_scan_scanning_jobstatus(ESCL_JOB_SCANNING);
    if (kez::kvce_is_error(rec.dwLastErr))
        return false;
    return wait_block_sent();
}

// The page-end record after a page's last side: the next page, the end of the paper, or an
// error. `taken`: the page's last block was sent. True when the scan ends here.
bool finish_page(Receiver &r, bool taken)
{
    BlockImageStatus page_end{};
    if (!read_record(r.fd, &page_end))
        page_end.dwLastErr = KVCE_BUF4_NO_DATA;
    if (kez::kvce_is_error(page_end.dwLastErr)) {
        std::printf("Get error in dummy=%#x\n", unsigned(page_end.dwLastErr));
        offer_record(page_end, r.position);
        {
            std::lock_guard<std::mutex> g(scan_job_mutex);
            scan_errcode = int(page_end.dwLastErr);
        }
        record_end_state(page_end.dwLastErr);
        return true;
    }
    if (page_end.byFlowStatus == KEZ_FLOW_NO_PAPER) {
        int begun, sent;
        {
            std::lock_guard<std::mutex> g(scan_job_mutex);
            begun = scan_image_count;
            sent = send_image_count;
        }
        std::printf("scan_image_count=%d send_image_count=%d\n", begun, sent);
        if (cancelflag != 0 && !taken) {
            // The scanner had scanned every side, but the client cancelled (or was lost) before
            // it took the last one: the job was not delivered.
            set_scan_scanning_jobstatus(ESCL_JOB_CANCELLED);
        } else if (begun == 1 || begun == sent) {
            set_scan_scanning_jobstatus(ESCL_JOB_COMPLETED);
        } else {
            Scan_Finish_Type = 1;
        }
        return true;
    }
    if (page_end.byFlowStatus == KEZ_FLOW_NEXT_PAGE) {
        std::printf("%s:%d:has next image!\n", __func__, __LINE__);
        r.sides_left = r.sides_per_page;
        return false;
    }
    std::printf("Get unkown flow status %d!!!!!!\n", page_end.byFlowStatus);
    return true;
}

// One pass: a block record fetched, offered, sent and acknowledged. False when the scan ends.
bool receive_block(Receiver &r)
{
    if (cancelflag != 0) {
        cancel_job(r);
        return false;
    }
    BlockImageStatus rec{};
    if (!fetch_record(r, &rec))
        return false;
    const bool side_completed = note_record(r, rec);
    const uint32_t code = rec.dwLastErr;
    const bool taken = hand_over(r, rec, side_completed);
    const bool acknowledged = acknowledge(r.fd);
    if (kez::kvce_is_error(code)) {
        std::printf("%s:%d:scan happen error=0x%x\n", __func__, __LINE__, unsigned(code));
        post_esclscan_sem();
        return false;
    }
    if (!acknowledged) {
        cancelflag = 3;
        set_scan_scanning_jobstatus(ESCL_JOB_ABORTED);
        post_esclscan_sem();
        return false;
    }
    if (code == KVCE_END_OF_SIDE) {
        --r.sides_left;
        m_isBlockReady = 0;
    }
    const bool end = r.sides_left <= 0 && finish_page(r, taken);
    if (code == KVCE_END_OF_SIDE)
        post_esclscan_sem();
    return !end;
}

// The thread is gone: the handle is cleared, and a web server waiting for an offer is told.
void end_thread()
{
    {
        std::lock_guard<std::mutex> g(thread_lock);
        receiveimage_thread = 0;
        scanning_sts_change = 0;
        cancelflag = 0;
    }
    {
        std::lock_guard<std::mutex> g(handover_mutex);
    }
    handover_cv.notify_all();
}

struct ThreadArgs {
    int fd;
    int job_id;
};

void receive_image_Process_Blockmode(ThreadArgs args)
{
    is_blk_mode = 1;
    Scan_Finish_Type = 0;
    ::signal(SIGPIPE, SIG_IGN);
    escl_set_sigsegv_handler();
    int sides_per_page;
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        sides_per_page = is_duplex_mode(g_scanparam.dwADF) ? 2 : 1;
    }
    if (args.fd == 0) {
        std::printf("%s:%d:finish thread with ERROR!\n", __func__, __LINE__);
        end_thread();
        return;
    }
    start_job(args.job_id);
    Receiver r{args.fd, sides_per_page, sides_per_page};
    while (receive_block(r)) {
    }

    // Every end leaves the job in a final state, so that the next POST is not refused for a job
    // that can no longer run.
    int state;
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        state = scanning_job_status;
    }
    if (state == ESCL_JOB_CREATED || state == ESCL_JOB_SCANNING)
        set_scan_scanning_jobstatus(ESCL_JOB_ABORTED);
    end_thread();
    std::printf("%s:%d:finish thread !\n", __func__, __LINE__);
}

void crash_handler(int, siginfo_t *info, void *)
{
    void *frames[100];
    int n = backtrace(frames, 100);
    std::printf("backtrace() returned %d addresses si_addr=%#lx\n", n, (unsigned long)info->si_addr);
    char **lines = backtrace_symbols(frames, n);
    if (!lines) {
        std::perror("backtrace_symbols");
    } else {
        for (int i = 0; i < n; ++i)
            std::printf("%s\n", lines[i]);
    }
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

void offer_record(const BlockImageStatus &rec, int position)
{
    {
        std::lock_guard<std::mutex> g(handover_mutex);
        m_isCurrnetBlockSent = 0;
        g_current_blk_status = rec;
        m_BLK_CNT = position;
        m_isBlockStatusReady = 1;
    }
    handover_cv.notify_all();
}

void post_esclscan_sem()
{
    std::lock_guard<std::mutex> g(esclscan_sem_guard);
    if (esclscan_sem_ready)
        sem_post(&esclscan_action_sem);
}

int create_receive_thread(int *image_fd, int job_id)
{
    std::lock_guard<std::mutex> g(thread_lock);
    if (receiveimage_thread.load() != 0) {
        std::printf("%s:%d: has create receive_image_Process thread!\n", __func__, __LINE__);
        return 409;
    }
    {
        std::lock_guard<std::mutex> h(handover_mutex);
        g_current_blk_status = BlockImageStatus{};
        m_isBlockStatusReady = 0;
    }
    m_isBlockReady = 0;
    cancelflag = 0;
    try {
        std::thread t(receive_image_Process_Blockmode, ThreadArgs{image_fd ? *image_fd : 0, job_id});
        receiveimage_thread = t.native_handle();
        t.detach();
        std::printf("Create receive_image_Process thread  success!\n");
    } catch (const std::exception &) {
        std::printf("Create receive_image_Process thread  failure!\n");
        return -1;
    }
    return 0;
}

}  // namespace kez::escl

using namespace kez::escl;

namespace {

// Takes the offered record under handover_mutex: -1 no receive thread, 0 nothing offered, 1 taken.
int take_offer(BlockImageStatus *record, int *position)
{
    if (receiveimage_thread.load() == 0) {
        std::printf("do_get_current_block_info.receiveimage_thread is 0....\n");
        return -1;
    }
    if (!m_isBlockStatusReady)
        return 0;
    if (record)
        *record = g_current_blk_status;
    if (position)
        *position = m_BLK_CNT;
    m_isBlockStatusReady = 0;
    return 1;
}

}  // namespace

extern "C" {

int do_get_current_block_info(BlockImageStatus *record, int *position)
{
    std::lock_guard<std::mutex> g(handover_mutex);
    return take_offer(record, position);
}

int do_wait_current_block_info(BlockImageStatus *record, int *position, int timeout_ms)
{
    std::unique_lock<std::mutex> lk(handover_mutex);
    handover_cv.wait_for(lk, std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0),
                         [] { return m_isBlockStatusReady || receiveimage_thread.load() == 0; });
    return take_offer(record, position);
}

int do_notify_send_CurrentBlock_done(void)
{
    {
        std::lock_guard<std::mutex> g(handover_mutex);
        m_isCurrnetBlockSent = 1;
    }
    handover_cv.notify_all();
    return 0;
}

int escl_cancel_scan(void)
{
    {
        std::lock_guard<std::mutex> g(handover_mutex);
        cancelflag = 1;
    }
    handover_cv.notify_all();
    return 200;
}

int do_init_wait_esclscan_sem(void)
{
    std::lock_guard<std::mutex> g(esclscan_sem_guard);
    if (esclscan_sem_ready)
        sem_destroy(&esclscan_action_sem);
    esclscan_sem_ready = sem_init(&esclscan_action_sem, 0, 0) == 0;
    return esclscan_sem_ready ? 0 : -1;
}

int do_wait_action_esclscan_finish(void)
{
    {
        std::lock_guard<std::mutex> g(esclscan_sem_guard);
        if (!esclscan_sem_ready)
            return -1;
    }
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
        std::printf("clock_gettime fail....\n");
    ts.tv_sec += 5;
    ts.tv_nsec = 0;
    int rc;
    while ((rc = sem_timedwait(&esclscan_action_sem, &ts)) != 0 && errno == EINTR) {
    }
    if (rc != 0)
        std::printf("do_wait_action_esclscan_finish: %s\n", std::strerror(errno));
    std::lock_guard<std::mutex> g(esclscan_sem_guard);
    esclscan_sem_ready = false;
    return sem_destroy(&esclscan_action_sem);
}

int do_set_action_esclscan_finish(void)
{
    std::printf("Set to exit wait...\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    post_esclscan_sem();
    return 0;
}

int escl_set_sigsegv_handler(void)
{
    struct sigaction sa {};
    sa.sa_sigaction = crash_handler;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGSEGV, &sa, nullptr);
}

}  // extern "C"
