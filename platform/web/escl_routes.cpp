// eSCL resources of the web server: documents, job creation and cancel, and NextDocument, which
// streams each image side from the block files that the handler library hands over one block
// at a time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "escl/engine/escl_engine.h"
#include "routes.hpp"

namespace kez::web {

namespace {

// The engine's exports, resolved once per call site.
struct Engine {
    decltype(&do_get_current_block_info) get_block = nullptr;
    decltype(&do_wait_current_block_info) wait_block = nullptr;
    decltype(&do_notify_send_CurrentBlock_done) block_done = nullptr;
    decltype(&do_init_wait_esclscan_sem) init_sem = nullptr;
    decltype(&do_wait_action_esclscan_finish) wait_sem = nullptr;
    decltype(&escl_cancel_scan) cancel = nullptr;
    decltype(&escl_getScanningJobID) scanning_id = nullptr;
    decltype(&escl_is_scanthread_exist) thread_exists = nullptr;
    decltype(&escl_job_belongs_to) belongs_to = nullptr;

    explicit Engine(const HandlerLibrary &l)
    {
        belongs_to = reinterpret_cast<decltype(belongs_to)>(l.symbol("escl_job_belongs_to"));
        get_block = reinterpret_cast<decltype(get_block)>(l.symbol("do_get_current_block_info"));
        wait_block = reinterpret_cast<decltype(wait_block)>(l.symbol("do_wait_current_block_info"));
        block_done = reinterpret_cast<decltype(block_done)>(l.symbol("do_notify_send_CurrentBlock_done"));
        init_sem = reinterpret_cast<decltype(init_sem)>(l.symbol("do_init_wait_esclscan_sem"));
        wait_sem = reinterpret_cast<decltype(wait_sem)>(l.symbol("do_wait_action_esclscan_finish"));
        cancel = reinterpret_cast<decltype(cancel)>(l.symbol("escl_cancel_scan"));
        scanning_id = reinterpret_cast<decltype(scanning_id)>(l.symbol("escl_getScanningJobID"));
        thread_exists = reinterpret_cast<decltype(thread_exists)>(l.symbol("escl_is_scanthread_exist"));
    }
    bool ok() const
    {
        return get_block && wait_block && block_done && init_sem && wait_sem && cancel && scanning_id && thread_exists &&
               belongs_to;
    }
    // Another host's job is answered as one that does not exist: its sides and its cancel are
    // its creator's alone.
    bool owns(int job_id, const Request &request) const { return belongs_to(job_id, request.peer.c_str()) == 1; }
};

// How long one wait for an offered block lasts before the thread's state is asked again.
constexpr int kOfferWaitMs = 1000;

// One side is streamed at a time. A client that abandons a side and asks for the next document
// at once waits here until the abandoned side's stream is gone (and has cancelled the scan), so
// two responses never share the blocks of one side.
class SideSlot {
public:
    void take()
    {
        std::unique_lock<std::mutex> lk(mutex_);
        free_.wait(lk, [this] { return !busy_; });
        busy_ = true;
    }
    void give_back()
    {
        {
            std::lock_guard<std::mutex> g(mutex_);
            busy_ = false;
        }
        free_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool busy_ = false;
};

// Never destroyed: a stream may still end on a connection thread while the host exits.
SideSlot &side_slot = *new SideSlot;

// Closes the sent block files of one stream on a thread of its own, which ends with the stream.
// The last close of a deleted file frees its pages, which cost the sender about a quarter of a
// block's sending time. Without the thread the files are closed at once.
class FileCloser {
public:
    FileCloser()
    {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::exception &) {
        }
    }
    ~FileCloser()
    {
        {
            std::lock_guard<std::mutex> g(mutex_);
            stopping_ = true;
        }
        work_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }
    FileCloser(const FileCloser &) = delete;
    FileCloser &operator=(const FileCloser &) = delete;

    void close_later(int fd)
    {
        if (fd < 0)
            return;
        if (!thread_.joinable()) {
            ::close(fd);
            return;
        }
        bool was_empty;
        {
            std::lock_guard<std::mutex> g(mutex_);
            was_empty = fds_.empty();
            fds_.push_back(fd);
        }
        if (was_empty)
            work_.notify_one();
    }

private:
    void run()
    {
        std::vector<int> batch;
        std::unique_lock<std::mutex> lk(mutex_);
        for (;;) {
            work_.wait(lk, [this] { return !fds_.empty() || stopping_; });
            if (fds_.empty())
                return;
            batch.swap(fds_);
            lk.unlock();
            for (int fd : batch)
                ::close(fd);
            batch.clear();
            lk.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::vector<int> fds_;
    bool stopping_ = false;
    std::thread thread_;
};

Response text(int status, const char *body)
{
    return Response{status, "text/plain", body, ""};
}

Response missing_handler()
{
    return text(500, "handler missing\n");
}

// Data blocks carry 0 (more blocks of the side) or the end-of-side code; everything else ends
// the side without an image.
bool is_data(uint32_t code)
{
    return code == KVCE_OK || code == KVCE_BLOCK_MORE || code == KVCE_END_OF_SIDE;
}

// Waits on the hand-over until a record is offered (1) or no receive thread runs (-1).
int next_record(const Engine &e, BlockImageStatus *rec, int *position)
{
    for (;;) {
        int r = e.wait_block(rec, position, kOfferWaitMs);
        if (r != 0)
            return r;
    }
}

std::string block_file(int position)
{
    char name[64];
    std::snprintf(name, sizeof name, "/mnt/images/SCN/web.blk.%08d", position);
    return kez::path(name);
}

// One image side: the blocks of the side, each streamed from its block file. The reader deletes
// each block file as soon as it has it open, and hands every block but the side's last back at
// once: the open file keeps the block's bytes for the sender, so the engine fetches the next block
// while this one is sent. Blocks offered while one is sent are taken at once too, up to kAhead
// ahead of it, so that the sender does not wait a whole round trip of the engine with the device
// program for each block. After the end-of-side block was sent the host hands it back and ends
// the body; the response's end then waits for the engine to take the side's end, before the side
// is given back to the next NextDocument (and before a kept connection reads its next request).
class SideStream : public BodyStream {
public:
    SideStream(const Engine &engine, const BlockImageStatus &first, int position) : engine_(engine)
    {
        take(first, position);
    }
    ~SideStream() override
    {
        for (Block &b : blocks_)
            closer_.close_later(b.fd);
        if (done_) {
            // The engine takes the side's end while the client reads the body's last bytes.
            engine_.wait_sem();
        } else {
            // The client went away mid-side: the side cannot be delivered, so the scan ends now
            // instead of waiting out the block time-out.
            engine_.cancel();
        }
        side_slot.give_back();
    }

    // Fills the server's buffer across block boundaries: a piece that ended with its block would
    // leave a short tail piece per block, each a send and a trip through the server's loop of its
    // own. The next block is waited for only while the piece is empty; one not yet offered leaves
    // the piece as it is, to be sent while the engine fetches it.
    ssize_t read(char *buffer, size_t max) override
    {
        size_t filled = 0;
        while (filled < max && !done_) {
            if (failed_)
                return -1;
            take_ahead();
            if (blocks_.empty()) {
                if (filled > 0)
                    break;
                BlockImageStatus rec{};
                int position = 0;
                if (next_record(engine_, &rec, &position) != 1)
                    return fail("scan ended mid-side");
                take(rec, position);
                continue;
            }
            Block &b = blocks_.front();
            if (b.failure) {
                if (filled > 0)
                    break;
                return fail(b.failure);
            }
            if (b.left > 0) {
                ssize_t n = ::read(b.fd, buffer + filled, std::min<size_t>(max - filled, b.left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return fail("block file ends early");
                b.left -= size_t(n);
                filled += size_t(n);
                continue;
            }
            const bool side_end = b.side_end;
            // The side's last block is handed back only once it was sent: after this piece.
            if (side_end && filled > 0)
                break;
            closer_.close_later(b.fd);
            blocks_.pop_front();
            if (side_end) {
                // It was sent: hand it back; the body ends here.
                engine_.init_sem();
                engine_.block_done();
                done_ = true;
            }
        }
        return ssize_t(filled);
    }

private:
    // Blocks taken beside the one being sent (each an open block file of up to a bank).
    static constexpr size_t kAhead = 2;

    // A taken block: its open, already deleted file and its bytes not yet sent; or what went
    // wrong when it was taken, reported once the blocks before it were sent.
    struct Block {
        int fd = -1;
        size_t left = 0;
        bool side_end = false;
        const char *failure = nullptr;
    };

    // Takes a block already offered, without waiting, while there is room ahead.
    void take_ahead()
    {
        while (!engine_gone_ && !blocks_.empty() && blocks_.size() <= kAhead && !blocks_.back().side_end &&
               !blocks_.back().failure) {
            BlockImageStatus rec{};
            int position = 0;
            const int offered = engine_.get_block(&rec, &position);
            if (offered < 0)
                engine_gone_ = true;  // the wait for the next block reports it
            if (offered != 1)
                return;
            take(rec, position);
        }
    }

    void take(const BlockImageStatus &rec, int position)
    {
        Block b;
        if (!is_data(rec.dwLastErr)) {
            b.failure = "scanner error mid-side";
            blocks_.push_back(b);
            return;
        }
        b.side_end = rec.dwLastErr == KVCE_END_OF_SIDE;
        b.left = rec.dwLastBlockEffBytes;
        const std::string path = block_file(position);
        b.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (b.fd < 0) {
            b.failure = "block file missing";
            blocks_.push_back(b);
            return;
        }
        ::unlink(path.c_str());
        blocks_.push_back(b);
        if (!b.side_end)
            engine_.block_done();
    }

    ssize_t fail(const char *why)
    {
        if (!failed_)
            std::printf("NextDocument: %s, dropping the connection\n", why);
        failed_ = true;
        return -1;
    }

    Engine engine_;
    FileCloser closer_;
    // Front: the block being sent; behind it the blocks taken ahead, in the side's order.
    std::deque<Block> blocks_;
    bool engine_gone_ = false;  // no receive thread ran at the last look ahead
    bool done_ = false;  // the side's last block was sent and handed back
    bool failed_ = false;
};

// The job id of /eSCL/ScanJobs/<id>[/...], and what follows it; -1 when not a number.
int job_of(const std::string &path, std::string *rest)
{
    const std::string prefix = "/eSCL/ScanJobs/";
    const char *p = path.c_str() + prefix.size();
    char *end = nullptr;
    long id = std::strtol(p, &end, 10);
    if (end == p || id <= 0 || id > 0x7fffffff)
        return -1;
    *rest = end;
    return int(id);
}

Response next_document(const HandlerLibrary &library, const Request &request, int job_id)
{
    Engine engine(library);
    if (!engine.ok())
        return missing_handler();
    if (job_id != engine.scanning_id() || !engine.owns(job_id, request))
        return text(404, "no such job\n");
    side_slot.take();
    BlockImageStatus rec{};
    int position = 0;
    if (next_record(engine, &rec, &position) != 1) {
        side_slot.give_back();
        return text(404, "no more documents\n");
    }
    if (!is_data(rec.dwLastErr)) {
        side_slot.give_back();
        const bool cancelled = rec.dwLastErr == KVCE_JOB_CANCELLED || rec.dwLastErr == KVCE_FW_SCN_ABORT_SCAN;
        return cancelled ? text(404, "job cancelled\n") : text(500, "scanner error\n");
    }
    Response r;
    r.status = 200;
    r.content_type = "image/jpeg";
    r.stream = std::make_shared<SideStream>(engine, rec, position);
    return r;
}

}  // namespace

Response get_escl_status(const HandlerLibrary &library, const Route &route, const Request &)
{
    auto fn = reinterpret_cast<decltype(&escl_get_scanner_status)>(library.symbol(route.symbol));
    if (!fn)
        return missing_handler();
    // Stored jobs that were not started in time leave the list before it is reported.
    if (auto expire = reinterpret_cast<decltype(&parse_ReserveScanJob_CheckTime)>(
            library.symbol("parse_ReserveScanJob_CheckTime")))
        expire();
    char *document = nullptr;
    int length = 0;
    fn(scanner_sockets().command, &document, &length);
    if (!document)
        return text(503, "scanner status unavailable\n");
    return take_document(0, document, length);
}

Response post_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request)
{
    auto start = reinterpret_cast<decltype(&escl_start_scan_from)>(library.symbol(route.symbol));
    auto set_source = reinterpret_cast<decltype(&escl_set_scan_source)>(library.symbol("escl_set_scan_source"));
    if (!start || !set_source)
        return missing_handler();
    // Clients reach this host over its wired link.
    set_source(ESCL_SRC_ETH0);
    // No lock here: the start names the job it created, and reads the body before it takes its
    // own lock, so a slow or large POST holds no other client's.
    int job_id = 0;
    int rc = start(scanner_sockets().command, &scanner_sockets().image, request.body.c_str(),
                   int(request.body.size()), request.peer.c_str(), &job_id);
    if (rc == 201) {
        Response r{201, "text/plain", "", ""};
        r.location = absolute_location(request, "/eSCL/ScanJobs/" + std::to_string(job_id));
        return r;
    }
    if (rc == 409)
        return text(409, "scan settings refused or no paper\n");
    if (rc == 413)
        return text(413, "scan settings too large\n");
    // 503, and 0 for a scanner in a state other than idle or busy: not available now.
    return text(503, "scanner busy\n");
}

Response get_escl_scan_job(const HandlerLibrary &library, const Route &, const Request &request)
{
    std::string rest;
    int id = job_of(request.path, &rest);
    if (id < 0)
        return text(404, "not found\n");
    if (rest == "/NextDocument")
        return next_document(library, request, id);
    if (rest == "/ScanImageInfo") {
        auto fn = reinterpret_cast<decltype(&escl_get_scanimageinfo)>(library.symbol("escl_get_scanimageinfo"));
        Engine engine(library);
        if (!fn || !engine.ok())
            return missing_handler();
        // Each read moves the job's image index on: another host's would take the owner's entries.
        if (!engine.owns(id, request))
            return text(404, "no image information\n");
        char *document = nullptr;
        int length = 0;
        if (fn(&document, &length, id) != 0) {
            std::free(document);
            return text(404, "no image information\n");
        }
        return take_document(0, document, length);
    }
    return text(404, "not found\n");
}

Response delete_escl_scan_job(const HandlerLibrary &library, const Route &, const Request &request)
{
    Engine engine(library);
    if (!engine.ok())
        return missing_handler();
    std::string rest;
    int id = job_of(request.path, &rest);
    if (id < 0 || !rest.empty())
        return text(404, "no such job\n");
    // A stored job is cancelled with its filed settings and its entry in the scanner's list.
    auto filed = reinterpret_cast<decltype(&parse_ReserveScanJob_Setting)>(library.symbol("parse_ReserveScanJob_Setting"));
    auto cancel_stored = reinterpret_cast<decltype(&escl_cancel_RJscan)>(library.symbol("escl_cancel_RJscan"));
    if (!engine.owns(id, request))
        return text(404, "no such job\n");
    if (filed && cancel_stored && filed(nullptr, id) == 0)
        return Response{cancel_stored(scanner_sockets().command, id), "text/plain", ""};
    // Otherwise only the job being scanned can be cancelled; a finished or unknown job is gone.
    if (id != engine.scanning_id() || !engine.thread_exists())
        return text(404, "no such job\n");
    engine.cancel();
    return Response{200, "text/plain", "", ""};
}

ScannerSockets &scanner_sockets()
{
    static ScannerSockets sockets;
    return sockets;
}

}  // namespace kez::web
