// The simulated scan: sides per scan mode, one JPEG per side cut into bank-sized blocks that
// are written to the ring of block files, never reusing a file before its acknowledgement, and
// the block and page-end records that go with them.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "platform/vantor/page_image.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

// ------------------------------------------------------------------------------------------
// Scan modes
// ------------------------------------------------------------------------------------------
bool mode_is_duplex(uint32_t m) { return m == 4 || m == 7 || m == 12; }
bool mode_is_top_only(uint32_t m) { return m == 5 || m == 8 || m == 13; }
bool mode_is_bottom_only(uint32_t m) { return m == 0 || m == 6 || m == 9 || m == 14; }
// These three sets do not overlap; scan_check_param refuses a mode outside them, which is what
// keeps sheet_sides from having to judge one.
bool mode_is_known(uint32_t m) {
    return mode_is_duplex(m) || mode_is_top_only(m) || mode_is_bottom_only(m);
}

// Heads of one sheet in scan order: 0 top, 1 bottom. Sheets go into the feeder face down, so the
// bottom head (the one of the single-sided feeder modes) reads the front and the top head the back.
std::vector<uint32_t> sheet_sides(const ScanParam& p) {
    // The mode is the low byte alone, so a dwADF of 0x104 counts as mode 4, duplex. scan_sheets
    // and scan_check_param mask it the same way.
    const uint32_t m = p.dwADF & 0xFFu;
    if (mode_is_duplex(m)) {
        if (p.dwPipelineTestBits & ImagePipelineTest_DUAL_BOTTOM_FIRST_EN) return {1, 0};
        return {0, 1};
    }
    if (mode_is_top_only(m)) return {0};
    return {1};
}

// Sheets the scan takes from the feeder (the flatbed holds one).
int scan_sheets(const ScanParam& p, const Scenario& s) {
    if ((p.dwADF & 0xFFu) == KEZ_ADF_FLATBED) return 1;
    long n = s.sheets;
    // A limit of 0 means no limit, and a limit can lower the count but not raise it: with 10
    // sheets loaded, 3 gives 3 and 20 still gives 10. It counts sheets, so a duplex scan limited
    // to 3 makes 6 sides.
    if (p.dwPageLimit != 0 && p.dwPageLimit < uint32_t(n)) n = long(p.dwPageLimit);
    return int(n);
}

// Reads the job's last side and page, so put_block updates those two before it calls this. Fields
// not set here stay zero. The caller holds g_dev.mu.
BlockImageStatus base_record(const ScanJob& j) {
    BlockImageStatus r{};
    r.byRecordKind = 2;
    r.byValid = 1;
    r.dwBankBytes = j.bank;
    r.dwRingBlocks = uint32_t(j.ring);
    r.bySide = uint8_t(j.last_side);
    r.wPageIndex = j.last_page;
    return r;
}

// Works without a running scan too, because the job keeps its bank, ring and last position after
// it ends.
BlockImageStatus status_record(uint32_t code) {
    BlockImageStatus r = base_record(g_dev.scan);
    r.dwLastErr = code;
    return r;
}

// The active flag alone is not enough: if scan 4 is stopped and scan 5 starts while the producer
// of scan 4 still waits, active is true again, and the generation is what tells that thread to
// leave. The caller holds g_dev.mu.
bool is_current(uint64_t gen) {
    return g_dev.scan.active && g_dev.scan.generation == gen && !g_dev.quit;
}

// Truncation matters because ring files are reused: a short last block would otherwise keep the
// tail of the longer block before it. With n = 0 the result is an empty file, which error records
// use.
bool write_block_file(int slot, const uint8_t* data, size_t n) {
    const std::string p = kez::path(scan_block_path(slot));
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        data += w;
        n -= size_t(w);
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return (::close(fd) == 0) && ok;
}

void remove_block_files() {
    // Goes through the largest possible ring, not the current one, since an earlier scan may have
    // run with more files. Names that do not exist are simply skipped.
    for (int n = 0; n < kMaxRing; ++n) ::unlink(kez::path(scan_block_path(n)).c_str());
}

// Ends the scan without touching its files (the client may still read the last block).
void scan_end_locked(const char* why) {
    // Makes a second call harmless, so the log gets one end line per scan. Past this point the
    // notify wakes both a producer waiting for a slot and a request waiting in scan_take_record;
    // each then finds its generation no longer current.
    if (!g_dev.scan.active) return;
    g_dev.scan.active = false;
    g_dev.scan.ready.clear();
    g_dev.scan.slots_used = 0;
    g_dev.rj_current_flag = 0;
    g_dev.rj_current_id = 0;
    g_dev.cv.notify_all();
    vlog("scan %llu ended: %s", (unsigned long long)g_dev.scan.generation, why);
}

// ------------------------------------------------------------------------------------------
// Producer: one thread per scan, making the records of its generation until the scan ends.
// ------------------------------------------------------------------------------------------
struct Block {
    uint32_t side;
    uint16_t page;
    // Points into the producer's JPEG buffer, which is refilled for the next side; put_block
    // writes the bytes out before it returns and queues no pointer to them.
    const uint8_t* data;
    uint32_t bytes;
    // For a duplex sheet, last_of_side is set on the final block of both sides, page_end on the
    // final block of the second side, and last_page on that same block when the sheet is the last
    // one.
    bool last_of_side;
    bool page_end;
    bool last_page;
    uint32_t width, height, line_bytes;
    bool colour;
};

// Places one block (or, with code non-zero, an error record) in the next ring file and queues
// its record. Returns false when the scan ended meanwhile or the record ends it.
bool put_block(uint64_t gen, const Block& b, uint32_t code, long index,
               const Scenario& s, const ScanParam& p) {
    // Held from the check for a current scan through the file write to the queueing, so a stop
    // cannot delete the files in between and have one reappear afterwards. The two waits release
    // it.
    std::unique_lock<std::mutex> lk(g_dev.mu);
    ScanJob& j = g_dev.scan;
    if (s.block_delay_ms > 0)
        g_dev.cv.wait_for(lk, std::chrono::milliseconds(s.block_delay_ms),
                          [&] { return !is_current(gen); });
    // Logged under the lock, so a test that sees the line knows the block waits for an
    // acknowledgement and has written nothing yet.
    if (is_current(gen) && j.slots_used >= j.ring) vlog("block %ld waits for a free ring file", index);
    // slots_used counts blocks queued or delivered but not yet acknowledged. With a ring of 8, the
    // ninth block waits here until scan_acknowledge frees a slot or the scan ends.
    g_dev.cv.wait(lk, [&] { return !is_current(gen) || j.slots_used < j.ring; });
    if (!is_current(gen)) return false;

    const int slot = j.next_slot;
    PendingRecord pr;
    j.last_side = b.side;
    j.last_page = b.page;
    pr.rec = base_record(j);
    pr.rec.dwPixelsPerLine = b.width;
    pr.rec.dwBytesPerLine = b.line_bytes;
    // Rounds up to a multiple of 128: a colour line of 2550 pixels has 7650 bytes, and 7777 / 128
    // = 60 whole units give a pitch of 7680.
    pr.rec.dwLinePitch = (b.line_bytes + 127u) / 128u * 128u;
    pr.rec.byColorType = p.byOutDataType;
    pr.rec.byDetectedColor = b.colour ? 1 : 0;
    pr.rec.byRotation = b.side == 0 ? p.byRotateMode_Top : p.byRotateMode_Bottom;
    if (code != 0) {
        pr.rec.dwLastErr = code;
        pr.error = true;
        if (!write_block_file(slot, nullptr, 0)) vlog("cannot write block file %d", slot);
    } else {
        pr.rec.dwLastErr = b.last_of_side ? KVCE_END_OF_SIDE : KVCE_OK;
        pr.rec.dwLastBlockEffBytes = b.bytes;
        pr.rec.dwPageLines = b.last_of_side ? b.height : 0;
        pr.page_end = b.page_end;
        pr.last_page = b.last_page;
        // The old file is removed, not just left unwritten, because after the ring has wrapped the
        // slot still holds an earlier block that a client would take for this one.
        if (index == s.missing_block) {
            ::unlink(kez::path(scan_block_path(slot)).c_str());
            vlog("block %ld (file %d) reported without its file", index, slot);
        } else if (!write_block_file(slot, b.data, b.bytes)) {
            vlog("cannot write block file %d", slot);
        }
    }
    ++j.slots_used;
    // Slots are handed out in a circle, 7 being followed by 0 in a ring of 8, so the next slot is
    // the oldest one in use once the ring is full.
    j.next_slot = (slot + 1) % j.ring;
    j.ready.push_back(pr);
    g_dev.cv.notify_all();
    return code == 0;
}

// Parameters and scenario are taken by value: the thread is detached, and a scenario change during
// the scan must not alter its bank size or sheet count halfway.
void produce(uint64_t gen, ScanParam p, Scenario s) {
    const std::vector<uint32_t> sides = sheet_sides(p);
    const bool feeder = (p.dwADF & 0xFFu) != KEZ_ADF_FLATBED;
    const int sheets = scan_sheets(p, s);
    const bool colour = p.byOutDataType == 3;
    Block b{};
    b.side = sides.front();
    b.width = p.ScanWindow.xExtent;
    b.height = p.ScanWindow.yExtent;
    b.line_bytes = b.width * (colour ? 3u : 1u);
    b.colour = colour;

    // A feeder fault or an empty tray shows at the first pick.
    if (feeder && (s.feeder_error != 0 || sheets == 0)) {
        // A set feeder error wins over an empty tray. The block carries no data here, which is
        // fine because an error record writes an empty file.
        put_block(gen, b, s.feeder_error != 0 ? s.feeder_error : uint32_t(KVCE_ADF_EMPTY), 0, s, p);
        return;
    }
    long index = 0;
    std::vector<uint8_t> jpeg;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        for (size_t k = 0; k < sides.size(); ++k) {
            PageDrawing page;
            page.width = b.width;
            page.height = b.height;
            page.colour = colour;
            page.sheet = sheet + 1;
            page.side = sides[k] == 1 ? 1 : 2;  // the bottom head sees the front
            page.quality = s.quality;
            if (!page_render_jpeg(page, &jpeg)) {
                put_block(gen, b, KVCE_PARAM_ERR, index, s, p);
                return;
            }
            b.side = sides[k];
            b.page = uint16_t(sheet);
            // index runs on across sides and sheets, so fail_block and missing_block count from
            // the start of the scan. A JPEG of 300000 bytes with a bank of 131072 gives blocks of
            // 131072, 131072 and 37856 bytes; one of exactly 262144 gives two, with no empty block
            // after them.
            for (size_t off = 0; off < jpeg.size(); off += s.bank, ++index) {
                b.data = jpeg.data() + off;
                b.bytes = uint32_t(std::min<size_t>(s.bank, jpeg.size() - off));
                b.last_of_side = off + s.bank >= jpeg.size();
                b.page_end = b.last_of_side && k + 1 == sides.size();
                b.last_page = b.page_end && sheet + 1 == sheets;
                const uint32_t code = index == s.fail_block ? s.fail_code : 0;
                if (!put_block(gen, b, code, index, s, p)) return;
            }
        }
    }
}

}  // namespace

std::string scan_block_path(int n) {
    char name[64];
    std::snprintf(name, sizeof(name), "/mnt/images/SCN/web.blk.%08d", n);
    return name;
}

uint32_t scan_check_param(const ScanParam& p, const Scenario& s) {
    if (s.refuse_param != 0) return s.refuse_param;
    if (!mode_is_known(p.dwADF & 0xFFu)) return KVCE_PARAM_ERR;
    const KezScanWindow& w = p.ScanWindow;
    // Both limits are inclusive: extents from 1 to 65500 pass.
    if (w.xExtent == 0 || w.yExtent == 0 || w.xExtent > 65500 || w.yExtent > 65500)
        return KVCE_PARAM_ERR;
    return KVCE_OK;
}

uint32_t scan_start_locked(uint16_t mode) {
    const Scenario& s = g_dev.scenario;
    const char* why = nullptr;
    // The first reason that applies is logged, but the caller gets the same code for all of them.
    // g_dev.mu must be held, as the checks and the new job have to be one step.
    if (s.reject_start) why = "the scenario rejects starts";
    else if (s.autostart) why = "auto-start mode";
    else if (!g_dev.param_set) why = "no scan parameters";
    else if (device_busy_locked()) why = "busy";
    if (why != nullptr) {
        vlog("start rejected: %s", why);
        return KVCE_START_REJECTED;
    }
    // A scan that ended normally leaves its files for the client, so they are cleared here before
    // slot 0 is used again.
    remove_block_files();
    ScanJob& j = g_dev.scan;
    // Raised before the job becomes active, so threads and acknowledgements left from the previous
    // scan cannot match the new one.
    ++j.generation;
    j.active = true;
    j.ready.clear();
    j.slots_used = 0;
    j.next_slot = 0;
    j.ring = s.ring;
    j.bank = s.bank;
    j.last_side = sheet_sides(g_dev.param).front();
    j.last_page = 0;
    if (mode == KVCC_START_RESERVE) {
        g_dev.rj_current_flag = 1;
        g_dev.rj_current_id =
            g_dev.rj_list.empty() ? 0 : kez::le32(g_dev.rj_list.front().data() + KVCC_RJ_ID_OFF);
    }
    vlog("scan %llu started: mode %u, dwADF %u, %ux%u %s, %d sheet(s), ring %d, bank %u",
         (unsigned long long)j.generation, unsigned(mode), unsigned(g_dev.param.dwADF),
         unsigned(g_dev.param.ScanWindow.xExtent), unsigned(g_dev.param.ScanWindow.yExtent),
         g_dev.param.byOutDataType == 3 ? "colour" : "grey", scan_sheets(g_dev.param, s), j.ring,
         unsigned(j.bank));
    // The new thread needs g_dev.mu to queue its first record, so nothing is delivered until the
    // caller lets go of the lock.
    std::thread(produce, j.generation, g_dev.param, s).detach();
    return KVCE_OK;
}

void scan_stop_locked(const char* why) {
    // Read before scan_end_locked clears it. Files are removed only if a scan was running; after a
    // normal end the client may still be reading them.
    const bool was = g_dev.scan.active;
    scan_end_locked(why);
    if (was) remove_block_files();
}

BlockImageStatus scan_take_record(Delivered* d) {
    std::unique_lock<std::mutex> lk(g_dev.mu);
    ScanJob& j = g_dev.scan;
    d->generation = j.generation;
    // Stays false for the error, cancelled and no-data answers, which makes scan_acknowledge
    // ignore them.
    d->counts = false;
    if (!j.active) {
        vlog("block request without a scan");
        return status_record(KVCE_BUF4_NO_DATA);
    }
    const uint64_t gen = j.generation;
    // Logged under the lock, so a stop that follows the line finds the request waiting.
    if (j.ready.empty()) vlog("block request waits for the next record");
    g_dev.cv.wait(lk, [&] { return !is_current(gen) || !j.ready.empty(); });
    if (!is_current(gen)) return status_record(KVCE_JOB_CANCELLED);
    // Copied out because scan_end_locked empties the queue below. Taking a record does not free
    // its ring file; that waits for the acknowledgement.
    PendingRecord pr = j.ready.front();
    j.ready.pop_front();
    if (pr.error) {
        if (pr.rec.dwLastErr == KVCE_ADF_JAM || pr.rec.dwLastErr == KVCE_ADF_JAM2)
            g_dev.jam = pr.rec.dwLastErr;
        char why[64];
        std::snprintf(why, sizeof(why), "error 0x%X reported", unsigned(pr.rec.dwLastErr));
        scan_end_locked(why);
    } else {
        d->counts = true;
        d->page_end = pr.page_end;
        d->last_page = pr.last_page;
    }
    return pr.rec;
}

bool scan_acknowledge(const Delivered& d, BlockImageStatus* dummy) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    ScanJob& j = g_dev.scan;
    // A late acknowledgement from scan 4 must not free a slot of scan 5, whose file may still be
    // unread.
    if (!d.counts || !is_current(d.generation)) return false;
    if (j.slots_used > 0) --j.slots_used;
    g_dev.cv.notify_all();
    // True is returned, with the dummy record filled, just for the block that closes a sheet; the
    // flow status then says whether another sheet follows.
    if (!d.page_end) return false;
    *dummy = base_record(j);
    dummy->byFlowStatus = d.last_page ? KEZ_FLOW_NO_PAPER : KEZ_FLOW_NEXT_PAGE;
    if (d.last_page) scan_end_locked("no more paper");
    return true;
}

void scan_connection_lost(const std::deque<Delivered>& unacked) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    for (const Delivered& d : unacked) {
        // Blocks of an older scan do not stop the current one. One match is enough, as the stop
        // ends the whole scan.
        if (d.counts && is_current(d.generation)) {
            scan_stop_locked("image connection closed with blocks unacknowledged");
            return;
        }
    }
}

}  // namespace vantor
