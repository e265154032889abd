// RetrieveImage: the job checks, the wait for the scan's next side or its end, and the side
// streamed block by block from the block files as the MTOM attachment of the reply.
#include "wsdscan/retrieve_image.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/identity.hpp"
#include "common/paths.hpp"
#include "common/records.hpp"
#include "soapH.h"
#include "wsdscan/eventing.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/operations.hpp"
#include "wsdscan/scan_control.hpp"
#include "wsdscan/ticket.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace wsdscan {

// One side on its way to the client: the reader's state for the reply being sent.
struct ImageStream {
    int job_id = 0;
    BlockImageStatus block{};
    int block_no = 0;
    bool have_block = false;
    std::vector<char> data;  // the valid bytes of the current block, read in one go
    uint32_t offset = 0;     // bytes of the current block already handed to the runtime
    std::string file_name;
    bool opened = false;
    bool side_done = false;
    bool closed = false;
    bool broken = false;
    soap_mode omode = 0, imode = 0;  // the context's modes before the MTOM reply
};

}  // namespace wsdscan

namespace {

constexpr int kReaderPollMs = 10;
constexpr int kBlockPollMs = 20;
// The block thread gives the reader 45 s per block; the reader waits a little longer for a
// block to come before it gives the job up.
constexpr int kDataWaitLimitMs = 60000;

Connection* retrieve_connection(struct soap* soap) { return static_cast<Connection*>(soap->user); }

// A job end to announce once the job lock is released.
struct JobEndEvent {
    bool due = false;
    JobEventInfo info;
    const char* state = "";
    const char* reason = "";
};

// Writes the end of job `id` to its history and sets the fault of the answer.
int retrieve_end_record(struct soap* soap, int id, int images) {
    switch (g_job.end) {
    case ScanEnd::cancelled:
        printf("%s Scan_Job_Cancel=%d \n", "KEZ_RetrieveImage_blockmode", 1);
        job_history_end(id, kJobCanceled, kReasonJobCanceledAtDevice, images);
        soap_sender_fault_subcode(soap, "wscn:ClientErrorJobCancelled",
                                  "The current Scan job has been cancelled.", nullptr);
        return 5;
    case ScanEnd::paper_out:
        printf("%s Scan_No_paper=1 \n", "KEZ_RetrieveImage_blockmode");
        job_history_end(id, kJobCompleted, kReasonJobCompletedSuccessfully, images);
        soap_sender_fault_subcode(soap, "wscn:ClientErrorNoImagesAvailable",
                                  "The server has no images available to acquire.", nullptr);
        return 10;
    case ScanEnd::timeout:
        printf("%s Scan_has_timeout=%#x \n", "KEZ_RetrieveImage_blockmode", 1);
        job_history_end(id, kJobAborted, kReasonJobTimedOut, images);
        return 10;
    case ScanEnd::busy:
        // The fault WSD clients take for a busy device (a runtime fault reads as an I/O error).
        printf("%s Scan_has_error=%#x (scanner busy)\n", "KEZ_RetrieveImage_blockmode", g_job.end_code);
        job_history_end(id, kJobAborted, kReasonScannerStopped, images);
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_NOT_ACCEPTING,
                                  "The scanner is busy with another job.", nullptr);
        return 5;
    default:
        printf("%s Scan_has_error=%#x \n", "KEZ_RetrieveImage_blockmode", g_job.end_code);
        job_history_end(id, kJobAborted, kReasonScannerStopped, images);
        return 10;
    }
}

// The end state of the current job as the answer of a RetrieveImage (caller holds g_job_lock);
// the first answer of an end also records it in the history and fills `event`.
int retrieve_end_answer(struct soap* soap, int id, JobEndEvent* event) {
    CurrentJob& job = g_job;
    job.retrieving = false;
    if (job.end_reported || job.end == ScanEnd::none) {
        soap_sender_fault_subcode(soap, "wscn:ClientErrorNoImagesAvailable",
                                  "The server has no images available to acquire.", nullptr);
        return 10;
    }
    job.end_reported = true;
    const int images = job.images;
    const int rc = retrieve_end_record(soap, id, images);
    event->due = true;
    event->info = job_event_info(id);
    if (job_id_has_slot(id)) {
        event->state = job_state_text(g_job_history[id].state);
        event->reason = job_reason_text(g_job_history[id].reason);
    }
    return rc;
}

// The block record the reader takes ends the scan when it is an abort or an error (caller holds
// g_job_lock); true when it did.
bool retrieve_block_ends_scan(const BlockImageStatus& b) {
    if (b.dwLastErr == KVCE_FW_SCN_ABORT_SCAN) {
        printf("\nGet KVCE_FW_SCN_ABORT_SCAN and gblk_status.dwLastErr=%#x\n", b.dwLastErr);
        scan_end_note(ScanEnd::cancelled, b.dwLastErr);
        return true;
    }
    if (kez::kvce_is_error(b.dwLastErr)) {
        printf("WSDSCAN Get error =%#x\n", b.dwLastErr);
        scan_end_note(ScanEnd::error, b.dwLastErr);
        return true;
    }
    return false;
}

/* ------------------------------------------------------------------------------------------
 * MIME streaming callbacks
 * ------------------------------------------------------------------------------------------ */

void* mime_read_open(struct soap*, void* handle, const char*, const char*, const char*) {
    printf("mime_read_open...\n");
    ImageStream* s = static_cast<ImageStream*>(handle);
    s->opened = true;
    return s;
}

// Ends the attachment without its closing boundary: the connection is shut, so the client sees
// the reply fail instead of a truncated image answered as success (the runtime would close the
// multipart normally once the read callback returns 0).
size_t mime_read_cut(struct soap* soap) {
    if (soap_valid_socket(soap->socket)) shutdown(soap->socket, SHUT_RDWR);
    soap->keep_alive = 0;
    soap->error = SOAP_EOF;
    return 0;
}

// Waits for the next block of the side and opens its file; false when the side cannot go on.
bool mime_read_next_block(struct soap* soap, ImageStream* s) {
    (void)soap;
    {
        std::unique_lock<std::mutex> lk(g_job_lock);
        for (int waited = 0;; waited += kBlockPollMs) {
            if (g_job.id != s->job_id) return false;
            if (take_block_info(&s->block, &s->block_no)) {
                if (retrieve_block_ends_scan(s->block)) return false;
                break;
            }
            // A cancel or stop in the middle of the side: no more blocks will come.
            if (g_job.phase == JobPhase::ended || g_job.phase == JobPhase::refused) return false;
            if (waited >= kDataWaitLimitMs) {
                scan_end_note(ScanEnd::timeout, 0);
                return false;
            }
            job_poll_wait(lk, kBlockPollMs);
        }
    }
    char name[64];
    snprintf(name, sizeof name, "%s/web.blk.%08d", "/mnt/images/SCN", s->block_no);
    s->file_name = kez::path(name);
    printf("mime_read:Image file Open = %s blk_cnt=%d\n", s->file_name.c_str(), s->block_no);
    // Only the block's valid bytes belong to the image; a file holding fewer is an error.
    const uint32_t want = s->block.dwLastBlockEffBytes;
    const int fd = open(s->file_name.c_str(), O_RDONLY | O_CLOEXEC);
    size_t got = 0;
    if (fd >= 0) {
        s->data.resize(want);
        while (got < want) {
            const ssize_t n = read(fd, s->data.data() + got, want - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        close(fd);
    }
    if (fd < 0 || got < want) {
        printf(fd < 0 ? "Open %s fail...\n" : "%s holds fewer bytes than announced\n",
               s->file_name.c_str());
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (g_job.id == s->job_id) scan_end_note(ScanEnd::error, KVCE_BUF4_NO_DATA);
        return false;
    }
    // The block's bytes are held now: its file goes, and the block thread may acknowledge it
    // and fetch the next block while this one is sent.
    unlink(s->file_name.c_str());
    s->have_block = true;
    s->offset = 0;
    std::lock_guard<std::mutex> hold(g_job_lock);
    if (g_job.id == s->job_id) set_block_taken();
    return true;
}

// The block is sent; the side ends with its end-of-side block.
void mime_read_block_done(ImageStream* s) {
    s->have_block = false;
    if (s->block.dwLastErr == KVCE_END_OF_SIDE) {
        printf("Get KVCE_END_OF_SIDE\n");
        s->side_done = true;
    }
}

size_t mime_read(struct soap* soap, void* handle, char* buf, size_t len) {
    ImageStream* s = static_cast<ImageStream*>(handle);
    while (!s->side_done) {
        if (!s->have_block && !mime_read_next_block(soap, s)) {
            s->broken = true;
            return mime_read_cut(soap);
        }
        const uint32_t left = s->block.dwLastBlockEffBytes - s->offset;
        if (left == 0) {
            mime_read_block_done(s);
            continue;
        }
        const size_t n = len < left ? len : left;
        memcpy(buf, s->data.data() + s->offset, n);
        s->offset += uint32_t(n);
        if (s->offset >= s->block.dwLastBlockEffBytes) mime_read_block_done(s);
        return n;
    }
    return 0;  // end of the side: the attachment is complete
}

void mime_read_close(struct soap*, void* handle) {
    ImageStream* s = static_cast<ImageStream*>(handle);
    s->closed = true;
    std::lock_guard<std::mutex> hold(g_job_lock);
    if (g_job.id != s->job_id) return;
    g_job.retrieving = false;
    if (s->side_done && !s->broken) {
        ++g_job.images;
        printf("Image_Count=%d\n", g_job.images);
    } else if (!s->broken) {
        // The client went away in the middle of the side: its blocks are lost.
        scan_end_note(ScanEnd::error, KVCE_BUF4_NO_DATA);
    }
}

// Builds the reply whose attachment is the side; the serve step sends it.
int KEZ_RetrieveImage_data(struct soap* soap, ImageStream* s, bool black_and_white,
                           _wscn__RetrieveImageResponse* reply) {
    printf("1. KEZ_RetrieveImage_data......\n");
    char boundary[KEZ_UUID_TEXT_SIZE], start[KEZ_UUID_TEXT_SIZE], cid[KEZ_UUID_TEXT_SIZE];
    make_uuid(boundary);
    make_uuid(start);
    make_uuid(cid);
    char text[80];
    soap->mime.boundary = soap_strdup(soap, boundary);
    snprintf(text, sizeof text, "<%s@uuid>", start);
    soap->mime.start = soap_strdup(soap, text);
    s->omode = soap->omode;
    s->imode = soap->imode;
    soap_set_omode(soap, SOAP_ENC_MTOM | SOAP_IO_CHUNK);
    // The reply's Content-Type as WSD clients expect it: the multipart parameters only.
    snprintf(text, sizeof text, "<%s@uuid>", start);
    const std::string content_type = std::string("multipart/related; boundary=\"") + boundary +
                                     "\"; type=\"application/xop+xml\"; start=\"" + text +
                                     "\"; start-info=\"application/soap+xml\"";
    soap->http_content = soap_strdup(soap, content_type.c_str());
    soap_set_imode(soap, SOAP_ENC_MTOM);

    reply->ScanData = soap_new_wscn__ScanDataType(soap);
    _xop__Include& inc = reply->ScanData->xop__Include;
    inc.__ptr = reinterpret_cast<unsigned char*>(s);
    // No declared size: the side is streamed chunked until its last block.
    inc.__size = 0;
    snprintf(text, sizeof text, "cid:%s@uuid>", cid);
    inc.id = soap_strdup(soap, text);
    inc.type = soap_strdup(soap, black_and_white ? "image/tiff" : "image/jpeg");
    inc.options = soap_strdup(soap, "xop:Include");

    soap->fmimereadopen = mime_read_open;
    soap->fmimeread = mime_read;
    soap->fmimereadclose = mime_read_close;
    return 0;
}

// Waits for the scan's next block or its end.
int KEZ_RetrieveImage_blockmode(struct soap* soap, _wscn__RetrieveImageRequest* request,
                                _wscn__RetrieveImageResponse* reply) {
    const int id = *request->JobId;
    const char* name = request->DocumentDescription && request->DocumentDescription->DocumentName
                           ? request->DocumentDescription->DocumentName
                           : "";
    printf("*** Job ID = '%d' Name = '%s' ***\n", id, name);
    bool black_and_white = false;
    int rc = 0;
    JobEndEvent ended;
    {
        std::unique_lock<std::mutex> lk(g_job_lock);
        for (int waited = 0;; waited += kReaderPollMs) {
            if (g_job.id != id) {
                soap_sender_fault_subcode(soap, "wscn:ClientErrorJobIdNotFound",
                                          "No job with this JobId exists.", nullptr);
                return 6;
            }
            // An abort or error record ends the scan before any of the side went out: the
            // client gets the end state as a fault, not a broken reply.
            if (g_job.slot.available && retrieve_block_ends_scan(g_job.slot.record))
                g_job.slot.available = false;
            // Once the scan is being stopped (a CancelJob, a side lost with its client) no
            // further side goes out: a block published since is handed back, so the block
            // thread acknowledges it and stops at its next round.
            if (g_job.slot.available && g_job.cancel_request) {
                g_job.slot.available = false;
                set_block_taken();
            }
            if (g_job.slot.available) {
                black_and_white = g_job.black_and_white;
                break;
            }
            if (g_job.phase == JobPhase::ended || g_job.phase == JobPhase::refused) {
                rc = retrieve_end_answer(soap, id, &ended);
                break;
            }
            if (waited >= kDataWaitLimitMs) {
                scan_end_note(ScanEnd::timeout, 0);
                g_job.retrieving = false;
                printf("RetrieveImage_blockmode is Timeout wait %d\n", waited);
                return 10;
            }
            job_poll_wait(lk, kReaderPollMs);
        }
    }
    if (ended.due || rc != 0) {
        if (ended.due) events_job_ended(ended.info, ended.state, ended.reason);
        return rc;
    }
    ImageStream* s = new ImageStream;
    s->job_id = id;
    Connection* c = retrieve_connection(soap);
    if (c != nullptr) c->image_stream = s;
    return KEZ_RetrieveImage_data(soap, s, black_and_white, reply);
}

// The request must name the current job with its token; a refused request changes nothing.
int retrieve_check_job(struct soap* soap, const _wscn__RetrieveImageRequest* request) {
    int rc = KEZ_Check_JobId(soap, request->JobId);
    if (rc == 0) rc = KEZ_Check_JobToken(soap, request->JobToken);
    if (rc != 0) return rc;
    std::lock_guard<std::mutex> hold(g_job_lock);
    if (g_job.phase == JobPhase::none || *request->JobId != g_job.id) {
        soap_sender_fault_subcode(soap, "wscn:ClientErrorJobIdNotFound",
                                  "No job with this JobId exists.", nullptr);
        return 6;
    }
    if (!job_token_equal(*request->JobToken, g_job.token)) {
        soap_sender_fault_subcode(soap, "wscn:ClientErrorInvalidJobToken",
                                  "The JobToken does not belong to this job.", nullptr);
        return 11;
    }
    return 0;
}

}  // namespace

int __wscn__RetrieveImage(struct soap* soap, _wscn__RetrieveImageRequest* request,
                          _wscn__RetrieveImageResponse* reply) {
    const int rc = retrieve_check_job(soap, request);
    if (rc != 0) return rc;
    printf("%s Start\n", "__wscn__RetrieveImage");
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (g_job.retrieving) {
            soap_sender_fault(soap, "Another RetrieveImage of this job is being answered.",
                              nullptr);
            return 5;
        }
        if (g_job.phase == JobPhase::prepared) {
            printf("<<<<<<<<<<<<<Create SCAN thread>>>>>>>>>>>\n");
            g_job.phase = JobPhase::starting;
            pthread_t tid;
            if (pthread_create(&tid, nullptr, kez_createscan_job,
                               reinterpret_cast<void*>(intptr_t(g_job.id))) != 0)
                scan_end_set(ScanEnd::error, KVCE_START_REJECTED);
        }
        g_job.retrieving = true;
    }
    const int result = KEZ_RetrieveImage_blockmode(soap, request, reply);
    printf("%s End\n", "__wscn__RetrieveImage");
    return result;
}

void retrieve_image_finish(struct soap* soap) {
    Connection* c = retrieve_connection(soap);
    if (c == nullptr || c->image_stream == nullptr) return;
    ImageStream* s = static_cast<ImageStream*>(c->image_stream);
    c->image_stream = nullptr;
    // The next request on a kept-alive connection is answered the usual way again.
    soap->omode = s->omode;
    soap->imode = s->imode;
    soap->http_content = nullptr;
    soap->fmimereadopen = nullptr;
    soap->fmimeread = nullptr;
    soap->fmimereadclose = nullptr;
    soap->mime.boundary = nullptr;
    soap->mime.start = nullptr;
    if (!s->closed) {
        // The reply failed before its attachment was sent: the block stays for the next call.
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (g_job.id == s->job_id) g_job.retrieving = false;
    }
    if (s->side_done && !s->broken) {
        JobEventInfo info;
        {
            std::lock_guard<std::mutex> hold(g_job_lock);
            info = job_event_info(s->job_id);
        }
        events_side_delivered(info);
    }
    delete s;
}
