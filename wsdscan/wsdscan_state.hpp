// Process-wide state of kez_wsdscan: everything the accept loop, the connection threads, the
// scan start thread and the block thread share, in one place. Values that one thread writes and
// another polls are atomics; compound records are guarded by the mutex next to them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <stdsoap2.h>

#include "common/kez_records.h"
#include "wsdscan/eventing.hpp"
#include "wsdscan/ticket_reading.hpp"

namespace wsdscan {

/* ------------------------------------------------------------------------------------------
 * Process and listener
 * ------------------------------------------------------------------------------------------ */

// Scanner-control sockets; -1 while not connected. SIGUSR1 closes them and sets them to -1.
extern std::atomic<int> g_command_fd;
extern std::atomic<int> g_image_fd;

// Address text chosen at start-up (logged only).
constexpr int kHostTextSize = 192;
extern char g_host_text[kHostTextSize];

// The default listening port and the bind backlog that asks for the dual-stack listener.
constexpr int kListenPort = 53048;
constexpr int kListenBacklog = 101;

// The request threads and what one connection may hold; each bound can be set from the
// environment at start (common/front.hpp). Connections wait for their request in the front's
// poll loop; only whole requests reach a request thread.
constexpr int kRequestThreads = 32;

// The largest request body the service takes. Its largest real requests (a CreateScanJob with
// its ticket, a Subscribe naming its scan destinations) are 2 to 3 KiB.
constexpr std::size_t kRequestBodyMax = 32 * 1024;

// The context mode the service starts from (the runtime's UTF-8 string flag), OR'ed with the
// first command-line argument.
constexpr int kBaseMode = 0x2000000;

/* ------------------------------------------------------------------------------------------
 * Per connection: the raw bytes of the request being served
 * ------------------------------------------------------------------------------------------ */

// The start of the current request as it came off the socket (at most kRawRequestMax bytes),
// for the plain-text searches of the reply-header addresses.
constexpr std::size_t kRawRequestMax = 65536;
// Per-request texts of the reply header belong to the connection that serves the request.
constexpr std::size_t kMessageIdMax = 127;
struct Connection {
    char raw[kRawRequestMax];
    std::size_t raw_len = 0;
    size_t (*runtime_frecv)(struct soap*, char*, size_t) = nullptr;
    char request_message_id[kMessageIdMax + 1] = "";
    bool reply_started = false;  // a reply is on the wire: no fault may follow it
    void* image_stream = nullptr;  // the side a RetrieveImage reply streams (retrieve_image.cpp)
    int event_job_id = 0;          // the job the events after the reply concern
};

/* ------------------------------------------------------------------------------------------
 * Jobs (guarded by g_job_lock)
 * ------------------------------------------------------------------------------------------ */

// Job history, one slot per job id 1..10 (slot 0 unused).
constexpr int kJobSlots = 11;
constexpr int kJobIdMax = 10;
constexpr std::size_t kJobNameMax = 127;
constexpr std::size_t kJobUserMax = 1023;
struct JobHistorySlot {
    char name[kJobNameMax + 1];
    char user[kJobUserMax + 1];
    int state;            // JobState code
    int reason;           // JobStateReason code
    int scans_completed;  // sides delivered
    bool has_ticket;      // ticket holds the job's own document parameters
    TicketReading ticket;
};

// JobState and JobStateReason codes, in the order of the WS-Scan values.
enum JobStateCode {
    kJobAborted, kJobCanceled, kJobCompleted, kJobCreating, kJobPending, kJobPendingHeld,
    kJobProcessing, kJobStarted, kJobTerminating
};
enum JobReasonCode {
    kReasonInvalidScanTicket, kReasonCompressionError, kReasonDocumentFormatError,
    kReasonJobCanceledAtDevice, kReasonJobCompletedSuccessfully, kReasonJobCompletedWithErrors,
    kReasonJobCompletedWithWarnings, kReasonJobScanning, kReasonJobScanningAndTransfering,
    kReasonJobTimedOut, kReasonJobTransfering, kReasonNone, kReasonScannerStopped
};

// Where the current job is. Every wait on a job ends in one of the end phases.
enum class JobPhase {
    none,      // no job prepared (none created yet, or the last CreateScanJob was refused)
    prepared,  // created; the first RetrieveImage starts the scan
    starting,  // start thread programs the scanner
    refused,   // the scanner refused the start (see scan_end)
    running,   // block thread delivers blocks
    ended      // the scan is over (see scan_end)
};

// Job tokens: 128 random bits as 32 hexadecimal digits.
constexpr std::size_t kJobTokenChars = 32;
constexpr int kGammaEntries = 255;

// How a job's scan ended; an end is answered to the next RetrieveImage once.
enum class ScanEnd {
    none,
    paper_out,  // the feeder is empty: every side was delivered (or none was there)
    cancelled,  // CancelJob, or the scanner's abort (0x4002)
    error,      // a scanner error, a refused start or a failed image transfer (end_code)
    timeout,    // a block was not taken, or did not come, in time
    busy        // another client's scan held the scanner when the start was due
};

// The hand-over slot: one block record at a time from the block thread to the image reader.
struct BlockSlot {
    BlockImageStatus record{};
    int block_no = 0;
    bool available = false;  // a record waits to be taken by the reader
    bool taken = false;      // the reader has consumed the block
};

// The one job the service runs: the last successful CreateScanJob.
struct CurrentJob {
    int id = 0;  // 0 while no job is prepared
    std::string owner;  // address of the host that created it (kez::front::address_key)
    char token[kJobTokenChars + 1] = "";
    ScanParam param{};
    bool black_and_white = false;  // TIFF output instead of JPEG
    uint16_t gamma[kGammaEntries] = {};
    JobPhase phase = JobPhase::none;

    // Scan state, written by the start thread, the block thread and the request threads.
    BlockSlot slot;
    ScanEnd end = ScanEnd::none;
    uint32_t end_code = 0;        // status code of an error end
    bool end_reported = false;    // the end state was answered to a RetrieveImage
    bool cancel_request = false;  // the block thread stops the scan at its next round
    bool retrieving = false;      // a RetrieveImage of this job is being answered
    int images = 0;               // sides delivered (ScansCompleted)
    int front_sides = -1, back_sides = -1;
};

extern std::mutex g_job_lock;
// Notified whenever the job record changes (a block published or taken, an end, a cancel), so
// that a thread polling the record wakes at once instead of at the end of its poll interval.
extern std::condition_variable g_job_changed;

// One poll interval of a wait on the job record (caller holds `lock` on g_job_lock): returns
// after `ms` or as soon as the record changes.
inline void job_poll_wait(std::unique_lock<std::mutex>& lock, int ms) {
    g_job_changed.wait_for(lock, std::chrono::milliseconds(ms));
}
extern JobHistorySlot g_job_history[kJobSlots];
extern int g_next_job_id;  // next id to hand out, 1..10 wrapping
extern CurrentJob g_job;

/* ------------------------------------------------------------------------------------------
 * Eventing (each record guarded by its own lock)
 * ------------------------------------------------------------------------------------------ */

struct Subscription {
    std::string identifier;  // "urn:uuid:...", what Unsubscribe must name
    NotifyTarget target;
    std::string host;          // the subscribing host's address (kez::front::address_key)
    unsigned flags = 0;        // EventFlag bits
    unsigned long serial = 0;  // order of arrival, to find the oldest
};

// The subscription table, and which job has had its end event. Connection threads subscribe,
// unsubscribe and raise events at once.
struct EventingState {
    std::mutex lock;
    std::vector<Subscription> subscriptions;  // at most kMaxSubscriptions, kSubscriptionsPerHost each
    unsigned long next_serial = 1;
    int ended_job = 0;  // the job whose end was reported; 0 while the current job runs
};

// One event waiting for the delivery thread: where it goes and the whole HTTP request.
struct QueuedEvent {
    EventDestination dest;
    std::string request;
};

// The delivery thread's queue: request threads push, the one delivery thread pops.
struct EventQueue {
    std::mutex lock;
    std::condition_variable wake;  // the thread: work queued
    std::condition_variable idle;  // waiters: queue drained
    std::deque<QueuedEvent> items;  // at most kEventQueueMax
    bool sending = false;  // the thread is delivering one it popped
    bool started = false;  // the thread runs
};

// Both live as long as the process (never destroyed under the running delivery thread).
extern EventingState* const g_eventing;
extern EventQueue* const g_event_queue;

}  // namespace wsdscan
