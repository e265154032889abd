// The JPEG codec's programming through the image pipeline's port: quantisation and Huffman
// tables against libjpeg's, the stored colour and grey programs and headers, the bus-busy wait,
// and a stream made of a captured header and a block coded with the codec's own words, which
// libjpeg must decode.
#include "driver_fixture.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg.hpp"
#include "jpeg_lib.h"
#include "kemu/kemu_jpeg.h"

namespace {

using kez_test::Driver;

// Indexed by quality code. Codes 1 to 12 are the valid ones, so index 0 only fills the place; code
// 4 means libjpeg quality 90.
constexpr int kQuality[13] = {0, 100, 96, 94, 90, 82, 70, 46, 30, 24, 17, 13, 11};

// libjpeg's tables: quantisers of jpeg_set_quality(Q, TRUE) in raster order, and the standard
// Huffman tables.
struct Libjpeg {
    jpeg_compress_struct c{};
    // `c` keeps a pointer to this member, so a copied Libjpeg would still report through the first
    // object's `err`. Use it in place.
    jpeg_error_mgr err{};
    Libjpeg() {
        // The error manager must be set before jpeg_create_compress, which already reports its own
        // failures through it.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        c.in_color_space = JCS_YCbCr;
        c.input_components = 3;
        // Needs the colour space and component count set above. It also installs the standard
        // Huffman tables that huff_words reads.
        jpeg_set_defaults(&c);
    }
    ~Libjpeg() { jpeg_destroy_compress(&c); }
    // Table 0 is luminance, 1 chrominance. TRUE holds the quantisers to 1..255, so each fits the
    // single byte it has in a baseline header. Each call rescales both tables in `c`, so the
    // result is copied out.
    std::vector<unsigned> quant(int quality, int table) {
        jpeg_set_quality(&c, quality, TRUE);
        return std::vector<unsigned>(c.quant_tbl_ptrs[table]->quantval,
                                     c.quant_tbl_ptrs[table]->quantval + 64);
    }
    // Canonical code words (code << (s + 5) | (length + s)) per symbol, 0 without a code.
    std::vector<u32> huff_words(bool dc, int table, size_t words) {
        const JHUFF_TBL* t = dc ? c.dc_huff_tbl_ptrs[table] : c.ac_huff_tbl_ptrs[table];
        std::vector<u32> w(words, 0);
        u32 code = 0;
        int k = 0;
        // Canonical codes: within one length the code counts up by one per symbol, and it doubles
        // on moving to the next length. bits[0] is not used, hence the start at 1.
        for (int len = 1; len <= 16; len++) {
            for (int i = 0; i < t->bits[len]; i++, k++, code++) {
                const unsigned sym = t->huffval[k];
                const unsigned s = dc ? sym : sym & 0xF;
                // The low five bits hold code plus magnitude length, and the code sits above s
                // zero bits left for the magnitude. DC category 1 has code 010 and s = 1: 2 << 6 |
                // 4 = 0x84. The longest case, 16 + 10 + 5 bits, still fits a u32. at() throws if a
                // symbol lies beyond `words`.
                w.at(sym) = (code << (s + 5)) | (len + s);
            }
            code <<= 1;
        }
        return w;
    }
};

// Reads back n consecutive table words, four address units apart, as the emulated codec holds
// them.
std::vector<u32> codec_words(u32 base, size_t n) {
    std::vector<u32> w;
    for (size_t i = 0; i < n; i++) w.push_back(kemu_jpeg_word(base + 4 * u32(i)));
    return w;
}

class JpegCodec : public Driver {
protected:
    // The codec is cleared after the base set-up, so the counts and written marks a test reads
    // start from its own programming.
    void SetUp() override {
        Driver::SetUp();
        kemu_jpeg_clear();
    }
    // The codec's set-up in the JPEG control order: tables in direct mode, then the colour
    // program with its header and the grey program with its header.
    void program(u8 yuvmode, u8 quality_code = 1, u32 regmax = 329) {
        // The quality code goes in through this driver variable, not as an argument, so it must be
        // set before init_jpeg_regs loads the tables.
        JPEG_QTABLE_VALUE = quality_code;
        kemu_reg_set(ip(JPEG_PORT_CTRL), 0);
        init_jpeg_regs(yuvmode, 1, 0);
        // Cleared after the tables are loaded, so that the counter covers just the two programs
        // and their headers: 49 + 158 + 38 + 84 = 329, the default regmax.
        clear_write_jpeg_reg_cnt();
        kemu_jpeg_set_regmax(regmax);
        // The colour pass must come first: the entry offsets below rely on this order. The grey
        // pass runs with yuvmode 3 whatever the colour mode is.
        prog_jpeg_regs(0, 0, yuvmode, 0, 0);
        prog_jpeg_regs(0, 0, 3, 1, 0);
    }
    // Stops at the end of the recorded program, so the result can be shorter than n; check the
    // program count before indexing into it.
    static std::vector<kemu_jpeg_entry> entries(size_t from, size_t n) {
        std::vector<kemu_jpeg_entry> v;
        for (size_t i = from; i < from + n && i < kemu_jpeg_prog_count(); i++)
            v.push_back(*kemu_jpeg_prog_at(i));
        return v;
    }
    // Header bytes of n header entries from entry `from`, cut to size.
    static std::vector<u8> header_bytes(size_t from, size_t n, size_t size) {
        // Each entry carries four header bytes, lowest byte first. 158 entries give 632 bytes and
        // 84 give 336, so the cut to 629 or 334 drops the filler of the last word. Too few entries
        // would be padded with zeros.
        std::vector<u8> h;
        for (const kemu_jpeg_entry& e : entries(from, n)) {
            EXPECT_EQ(e.addr, JPEG_HEADER_PORT);
            for (int b = 0; b < 4; b++) h.push_back(static_cast<u8>(e.value >> (8 * b)));
        }
        h.resize(size);
        return h;
    }
};

// Program entries: colour program, colour header, grey program, grey header.
constexpr size_t kColourHeaderAt = 49, kGreyProgAt = 49 + 158, kGreyHeaderAt = 49 + 158 + 38;

TEST_F(JpegCodec, QualityCodesLoadLibjpegsScaledTables) {
    Libjpeg lj;
    for (u8 code = 1; code <= 12; code++) {
        SCOPED_TRACE("code " + std::to_string(code));
        kemu_jpeg_clear();
        program(0, code);
        for (int t = 0; t < 2; t++) {
            const std::vector<unsigned> q = lj.quant(kQuality[code], t);
            // The codec's table is transposed: the quantiser of row r, column c is at word 8c + r,
            // while libjpeg has it at 8r + c.
            const std::vector<u32> w = codec_words(JPEG_QTABLE_ADDR(t), 64);
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    ASSERT_EQ(w[8 * c + r], jpeg_quant_word(q[8 * r + c])) << t << " " << r << c;
        }
        // Tables 2 and 3 must be zeroed by real writes; the written check tells a stored zero from
        // a word that was not touched.
        for (u32 a = JPEG_QTABLE_ADDR(2); a < JPEG_QTABLE_ADDR(4); a += 4) {
            ASSERT_TRUE(kemu_jpeg_written(a));
            ASSERT_EQ(kemu_jpeg_word(a), 0u);
        }
        // The header's DQTs carry the same values in zig-zag order (checked by decoding below);
        // here the colour header's first values against libjpeg's.
        const std::vector<u8> h = header_bytes(kColourHeaderAt, 158, 629);
        // Table 0's values fill bytes 25 to 88 and table 1's start at 94, after five bytes of
        // marker, length and table number.
        EXPECT_EQ(h[25], lj.quant(kQuality[code], 0)[0]);
        EXPECT_EQ(h[26], lj.quant(kQuality[code], 0)[1]);  // zig-zag 1 is raster 1
        EXPECT_EQ(h[27], lj.quant(kQuality[code], 0)[8]);  // zig-zag 2 is raster 8
        EXPECT_EQ(h[94 + 63], lj.quant(kQuality[code], 1)[63]);
    }
}

TEST_F(JpegCodec, CodesOutsideTheRangeLoadAllOnesAndLogTheRawCode) {
    for (u8 code : {0, 13, 200}) {
        SCOPED_TRACE(int(code));
        kemu_jpeg_clear();
        kemu_printk_clear();
        program(0, code);
        // 128 words cover tables 0 and 1. The expected word is the one for quantiser 1, the same
        // as quality code 1 gives.
        for (u32 w : codec_words(JPEG_QTABLE_ADDR(0), 128)) ASSERT_EQ(w, 0x01000101u);
        const std::string line = "JPEG_QTABLE_VALUE = " + std::to_string(code) + "\n";
        EXPECT_TRUE(kemu_printk_contains(line.c_str()));
        EXPECT_EQ(kemu_printk_level(line.c_str()), 'd');
    }
}

TEST_F(JpegCodec, HuffmanWordsAreTheStandardCanonicalCodes) {
    Libjpeg lj;
    program(0);
    // DC categories run from 0 to 11, yet 15 words are compared: words 12 to 14 have no code and
    // must be zero.
    EXPECT_EQ(codec_words(JPEG_DC_HTABLE_ADDR(0), 15), lj.huff_words(true, 0, 15));
    EXPECT_EQ(codec_words(JPEG_DC_HTABLE_ADDR(1), 15), lj.huff_words(true, 1, 15));
    EXPECT_EQ(codec_words(JPEG_AC_HTABLE_ADDR(0), 256), lj.huff_words(false, 0, 256));
    EXPECT_EQ(codec_words(JPEG_AC_HTABLE_ADDR(1), 256), lj.huff_words(false, 1, 256));

    EXPECT_EQ(kemu_jpeg_word(JPEG_DC_HTABLE_ADDR(0) + 4 * 1), 0x84u);     // category 1: 010
    // Code 1010 is 10 and carries no magnitude bits: 10 << 5 | 4 = 0x144.
    EXPECT_EQ(kemu_jpeg_word(JPEG_AC_HTABLE_ADDR(0)), 0x144u);            // EOB: 1010
    EXPECT_EQ(kemu_jpeg_word(JPEG_AC_HTABLE_ADDR(0) + 4 * 0xF0), 0xFF2Bu);  // ZRL
    EXPECT_EQ(kemu_jpeg_word(JPEG_AC_HTABLE_ADDR(1) + 4 * 0xFA), 0x7FFF001Au);
    for (u32 t = 0; t < 2; t++)
        for (u32 i = 12; i < 15; i++) {
            EXPECT_TRUE(kemu_jpeg_written(JPEG_DC_HTABLE_ADDR(t) + 4 * i));
            EXPECT_EQ(kemu_jpeg_word(JPEG_DC_HTABLE_ADDR(t) + 4 * i), 0u);
        }
    // The standard AC table codes 162 symbols: 16 runs times 10 sizes, plus EOB and ZRL. A real
    // code has a length of at least one in its low bits, so zero can stand for "no code".
    int codeless = 0;
    for (u32 rs = 0; rs < 256; rs++) codeless += kemu_jpeg_word(JPEG_AC_HTABLE_ADDR(0) + 4 * rs) == 0;
    EXPECT_EQ(codeless, 256 - 162);
    EXPECT_EQ(kemu_jpeg_word(0x20414), 1u);
    EXPECT_EQ(kemu_jpeg_stray_writes(), 0u);
}

TEST_F(JpegCodec, QuantiserWordsAndTheTransposedLayout) {
    // The low byte is the quantiser q and the bits from 8 up hold floor(65536 / q) + 1. For 3 that
    // is 21845 + 1 = 0x5556; for 255 it is 257 + 1 = 0x102.
    EXPECT_EQ(jpeg_quant_word(1), 0x01000101u);
    EXPECT_EQ(jpeg_quant_word(2), 0x00800102u);
    EXPECT_EQ(jpeg_quant_word(3), 0x00555603u);
    EXPECT_EQ(jpeg_quant_word(255), 0x000102FFu);

    u8 hw[64], hdr[64];
    for (int i = 0; i < 64; i++) {
        hw[i] = 1;
        hdr[i] = static_cast<u8>(i + 1);
    }
    // Two different values at mirrored places, so that a table stored without the transposition
    // fails: raster 1 must land in word 8 and raster 8 in word 1.
    hw[1] = 2;  // row 0, column 1
    hw[8] = 3;  // row 1, column 0
    quant_table_to_reg(hw, hdr, 0, 25, 1);
    const std::vector<u32> w = codec_words(JPEG_QTABLE_ADDR(1), 64);
    EXPECT_EQ(w[8], 0x00800102u);
    EXPECT_EQ(w[1], 0x00555603u);
    EXPECT_EQ(w[0], 0x01000101u);
    EXPECT_EQ(kemu_jpeg_direct_writes(), 64u);
}

TEST_F(JpegCodec, ProgramsAndHeadersHaveTheirLengthsForEveryYuvmode) {
    struct Case {
        u8 yuvmode;
        // Blocks in one MCU: the luminance blocks plus one Cb and one Cr, so 1 + 2, 2 + 2 and 4 +
        // 2 for modes 0, 1 and 2.
        u32 blocks;     // 0x20008 of the colour program
        // Horizontal factor in the high nibble, vertical in the low one: 0x21 is two luminance
        // blocks across and one down.
        u8 sampling;    // byte 169 of the colour header
        u32 first;      // step 1
    };
    // Mode 3 expects the same colour program values as mode 1.
    for (const Case& c : {Case{0, 3, 0x11, 0x388}, Case{1, 4, 0x21, 0x390}, Case{2, 6, 0x22, 0x100},
                          Case{3, 4, 0x21, 0x390}}) {
        SCOPED_TRACE(int(c.yuvmode));
        kemu_jpeg_clear();
        kemu_printk_clear();
        program(c.yuvmode);
        // Fatal on mismatch, because the fixed indices below are valid only in a program of full
        // length.
        ASSERT_EQ(kemu_jpeg_prog_count(), 329u);
        EXPECT_EQ(write_jpeg_reg_cnt, 329u);
        EXPECT_FALSE(kemu_printk_contains("f:error-"));
        EXPECT_EQ(PROG_JPEG_AUTOMODE_SRAM, 0);

        const std::vector<kemu_jpeg_entry> colour = entries(0, 49);
        const std::vector<kemu_jpeg_entry> grey = entries(kGreyProgAt, 38);
        EXPECT_EQ(colour[0].addr, 0x20434u);
        EXPECT_EQ(colour[0].value, c.first);
        // 4:4:4 takes steps 33-37 before 29-32: entry 28 is 0x200AC there, 0x20434 otherwise.
        EXPECT_EQ(colour[28].addr, c.yuvmode == 0 ? 0x200ACu : 0x20434u);
        // Returns the first entry for the address. The fallback differs from every value expected
        // here, so a missing entry fails the comparison.
        auto value_at = [](const std::vector<kemu_jpeg_entry>& p, u32 addr) {
            for (const auto& e : p)
                if (e.addr == addr) return e.value;
            return 0xDEADBEEFu;
        };
        EXPECT_EQ(value_at(colour, 0x20008), c.blocks);
        EXPECT_EQ(colour[48].addr, 0x1052Cu);
        EXPECT_EQ(value_at(grey, 0x20008), 1u);
        EXPECT_EQ(grey[10].addr, 0x20078u);
        EXPECT_EQ(grey[10].value, 0x4000001u);
        EXPECT_EQ(grey[37].addr, 0x10520u);
        EXPECT_EQ(grey[37].value, 0x300C001u);

        EXPECT_EQ(kemu_jpeg_prog_at(kColourHeaderAt + 157)->value, 0u);  // byte 628 alone
        EXPECT_EQ(kemu_jpeg_prog_at(kGreyHeaderAt + 83)->value, 0x003Fu);  // bytes 332, 333
        const std::vector<u8> ch = header_bytes(kColourHeaderAt, 158, 629);
        EXPECT_EQ(ch[169], c.sampling);
        EXPECT_EQ(ch[0], 0xFF);
        EXPECT_EQ(ch[1], 0xD8);
        EXPECT_EQ(ch[615], 0xFF);
        EXPECT_EQ(ch[616], 0xDA);
        const std::vector<u8> gh = header_bytes(kGreyHeaderAt, 84, 334);
        EXPECT_EQ(gh[324], 0xFF);
        EXPECT_EQ(gh[325], 0xDA);
    }
}

TEST_F(JpegCodec, ProgramLengthMismatchIsReported) {
    program(1);
    EXPECT_FALSE(kemu_printk_contains("jpeg_regmax"));
    // The program still writes 329 entries; only the announced maximum changes. The message names
    // yuvmode 3, that of the grey pass, which ends the sequence.
    program(1, 1, 300);
    const char* line = "f:error-jpeg_regmax(300) != write_jpeg_reg_cnt(329), side=0, yuvmode=3\n";
    EXPECT_TRUE(kemu_printk_contains(line));
    EXPECT_EQ(kemu_printk_level(line), '6');
}

TEST_F(JpegCodec, YuvmodeThreeLoadsOnlyTableZeroAndTheGreyHeader) {
    program(0, 5);  // an earlier set-up leaves code 5's tables
    // Copied before the clear below, which makes the codec forget its tables. The driver's own
    // header buffer outlives that clear, as the colour header check shows.
    const std::vector<u32> chroma = codec_words(JPEG_QTABLE_ADDR(1), 64);
    kemu_jpeg_clear();
    program(3, 1);
    for (u32 w : codec_words(JPEG_QTABLE_ADDR(0), 64)) ASSERT_EQ(w, 0x01000101u);
    for (u32 i = 0; i < 64; i++) EXPECT_FALSE(kemu_jpeg_written(JPEG_QTABLE_ADDR(1) + 4 * i));
    // The colour header keeps the DQTs of the earlier set-up; the grey one has code 1's.
    Libjpeg lj;
    const std::vector<u8> ch = header_bytes(kColourHeaderAt, 158, 629);
    EXPECT_EQ(ch[25], lj.quant(kQuality[5], 0)[0]);
    EXPECT_EQ(ch[94], lj.quant(kQuality[5], 1)[0]);
    const std::vector<u8> gh = header_bytes(kGreyHeaderAt, 84, 334);
    // Code 1 is quality 100, where every quantiser is 1; bytes 25 to 88 are the grey header's only
    // table.
    for (int i = 25; i < 89; i++) EXPECT_EQ(gh[i], 1) << i;
    EXPECT_EQ(chroma[0] & 0xFF, lj.quant(kQuality[5], 1)[0]);
}

TEST_F(JpegCodec, BusyBusIsWaitedForAtMostAHundredPolls) {
    const char* line = "XXXXX****JPEG_AHBBUSY==1****XXXXXXXXXXXXXXXXXXXXXXXXXXXX\n";
    // Counts occurrences by restarting the search one character past each match; strstr's null
    // ends the loop before p is advanced.
    auto count_lines = [&] {
        int n = 0;
        for (const char* p = kemu_printk_text(); (p = strstr(p, line)); p++) n++;
        return n;
    };
    clear_write_jpeg_reg_cnt();
    // Three busy answers cost three log lines, then the write goes through and is counted.
    kemu_jpeg_busy_reads(3);
    write_jpeg_reg(0x20094, 0xE00);
    EXPECT_EQ(count_lines(), 3);
    EXPECT_EQ(kemu_jpeg_word(0x20094), 0xE00u);
    EXPECT_EQ(write_jpeg_reg_cnt, 1u);

    kemu_printk_clear();
    kemu_jpeg_clear();
    kemu_jpeg_busy_reads(KEMU_JPEG_STUCK);
    write_jpeg_reg(0x2005C, 0x20);
    EXPECT_EQ(count_lines(), 100);
    // One status read more than the lines logged.
    EXPECT_EQ(kemu_jpeg_status_reads(), 101u);
    EXPECT_FALSE(kemu_jpeg_written(0x2005C));
    EXPECT_EQ(write_jpeg_reg_cnt, 1u);  // dropped, not counted
    EXPECT_TRUE(kemu_printk_contains("f:error-jpeg bus busy"));
}

// ---- end to end: a one-MCU stream from the captured header and the codec's own words ----

class BitWriter {
public:
    // Sends the low n bits of `bits`, highest first, as JPEG orders them. n = 0 writes nothing.
    void put(u32 bits, int n) {
        for (int i = n - 1; i >= 0; i--) {
            acc_ = (acc_ << 1) | ((bits >> i) & 1);
            if (++fill_ == 8) flush_byte();
        }
    }
    // Fills the last byte with 1 bits, as JPEG requires, and adds nothing when the stream already
    // ends on a byte boundary.
    std::vector<u8> finish() {
        while (fill_) put(1, 1);
        return out_;
    }

private:
    void flush_byte() {
        out_.push_back(static_cast<u8>(acc_));
        // In coded data a 0xFF must be followed by a zero byte, or the decoder would take it for
        // the start of a marker.
        if (acc_ == 0xFF) out_.push_back(0);  // stuffed
        acc_ = 0;
        fill_ = 0;
    }
    std::vector<u8> out_;
    u32 acc_ = 0;
    int fill_ = 0;
};

// Codes one 8 x 8 block of samples with the codec's quantiser and Huffman words.
struct BlockCoder {
    u32 qtable, dc_table, ac_table;
    // DC value of the previous block of the same component. Each component therefore needs its own
    // coder, kept through the whole scan.
    int pred = 0;
    // Runs a forward DCT, quantises with the reciprocals read back from the codec, then writes DC
    // and AC symbols with the codec's Huffman words. A wrong table word thus shows up in the
    // decoded picture.
    void code(const double (&px)[8][8], BitWriter& bw) {
        static const int zigzag[64] = {0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16,
                                       26, 29, 42, 3,  8,  12, 17, 25, 30, 41, 43, 9,  11,
                                       18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52,
                                       54, 20, 22, 33, 38, 46, 51, 55, 60, 21, 34, 37, 47,
                                       50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};
        int zz[64];
        for (int v = 0; v < 8; v++)
            for (int u = 0; u < 8; u++) {
                double s = 0;
                for (int y = 0; y < 8; y++)
                    for (int x = 0; x < 8; x++)
                        s += (px[y][x] - 128) * std::cos((2 * x + 1) * u * M_PI / 16) *
                             std::cos((2 * y + 1) * v * M_PI / 16);
                s *= 0.25 * (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2);
                // The codec's table is transposed: row v, column u is word 8u + v.
                const u32 w = kemu_jpeg_word(qtable + 4 * (8 * u + v));
                // Seventeen bits, since quantiser 1 has the reciprocal 65537. With quantiser 2 it
                // is 32769, so a coefficient of 100 becomes 100 * 32769 / 65536, rounded to 50.
                const double recip = (w >> 8) & 0x1FFFF;
                // `zigzag` maps a raster place to its scan position, so raster 8 is stored at
                // zz[2].
                zz[zigzag[8 * v + u]] = int(std::lround(s * recip / 65536.0));
            }
        const int diff = zz[0] - pred;
        pred = zz[0];
        emit(dc_table, category(diff), diff, bw, true);
        int run = 0;
        for (int k = 1; k < 64; k++) {
            if (zz[k] == 0) {
                run++;
                continue;
            }
            // A symbol can hold a run of at most 15, so each 16 zeros go out as one ZRL: a run of
            // 18 becomes ZRL and a run of 2. This happens only ahead of a nonzero value; trailing
            // zeros are left to EOB.
            while (run > 15) {
                emit(ac_table, 0xF0, 0, bw, false);
                run -= 16;
            }
            // Run in the high nibble, size in the low one: value -3 after two zeros is symbol
            // 0x22.
            emit(ac_table, u32(run << 4) | category(zz[k]), zz[k], bw, false);
            run = 0;
        }
        // EOB is left out when coefficient 63 is nonzero, as the block is then already full.
        if (run) emit(ac_table, 0x00, 0, bw, false);
    }
    // Number of bits in |v|: 0 gives 0, -3 gives 2, 5 gives 3.
    static u32 category(int v) {
        u32 n = 0;
        for (int a = std::abs(v); a; a >>= 1) n++;
        return n;
    }
    static void emit(u32 table, u32 sym, int v, BitWriter& bw, bool dc) {
        const u32 w = kemu_jpeg_word(table + 4 * sym);
        const u32 s = dc ? sym : sym & 0xF;
        // A failure leaves only this function; the caller goes on coding, so the stream is then
        // short of a symbol.
        ASSERT_NE(w, 0u) << "no code for symbol " << sym;
        // The stored length includes the magnitude bits, so s is taken off to get the length of
        // the code alone.
        const u32 len = (w & 0x1F) - s;
        bw.put(w >> (s + 5), int(len));
        // Negative values are sent as v + 2^s - 1, which makes their top bit 0: with s = 2, -3 is
        // sent as 00 and -2 as 01, while 2 and 3 are 10 and 11.
        if (s) bw.put(u32(v >= 0 ? v : v + (1 << s) - 1), int(s));
    }
};

struct Layout {
    const char* what;
    u8 yuvmode;
    bool grey;
    int h, v;  // luminance blocks across and down in one MCU
};

TEST_F(JpegCodec, CapturedHeaderAndCodedBlockDecodeWithLibjpeg) {
    const std::vector<Layout> layouts = {
        {"grey", 3, true, 1, 1},
        {"4:4:4", 0, false, 1, 1},
        {"4:2:2", 1, false, 2, 1},
        {"4:2:0", 2, false, 2, 2},
    };
    for (const Layout& l : layouts) {
        for (bool gradient : {false, true}) {
            SCOPED_TRACE(std::string(l.what) + (gradient ? ", gradient" : ", flat"));
            kemu_jpeg_clear();
            program(l.yuvmode, 4);  // quality 90: quantisers of 2 to 24, none alike
            const int width = 8 * l.h, height = 8 * l.v;
            std::vector<u8> jpeg =
                l.grey ? header_bytes(kGreyHeaderAt, 84, 334) : header_bytes(kColourHeaderAt, 158, 629);
            // The frame header follows the last quantiser table: one table in the grey header, two
            // in the colour one.
            const size_t sof = l.grey ? 89 : 158;
            ASSERT_EQ(jpeg[sof], 0xFF);
            ASSERT_EQ(jpeg[sof + 1], 0xC0);
            // Height and width are big-endian and at most 16 here, so the high bytes are zero.
            // They are patched to make the picture exactly one MCU.
            jpeg[sof + 5] = 0;
            jpeg[sof + 6] = static_cast<u8>(height);
            jpeg[sof + 7] = 0;
            jpeg[sof + 8] = static_cast<u8>(width);

            // The gradient peaks at 40 + 6 * 15 + 5 * 15 = 205, so no sample is clipped.
            auto luma = [&](int x, int y) { return gradient ? 40.0 + 6 * x + 5 * y : 128.0; };
            BitWriter bw;
            BlockCoder y{JPEG_QTABLE_ADDR(0), JPEG_DC_HTABLE_ADDR(0), JPEG_AC_HTABLE_ADDR(0)};
            // Building a coder reads no table, so this is harmless for grey, where table 1 is not
            // loaded.
            BlockCoder cb{JPEG_QTABLE_ADDR(1), JPEG_DC_HTABLE_ADDR(1), JPEG_AC_HTABLE_ADDR(1)};
            BlockCoder cr = cb;
            // Within an MCU the luminance blocks come first, row by row, then Cb and Cr; the
            // decoder relies on this order.
            for (int by = 0; by < l.v; by++)
                for (int bx = 0; bx < l.h; bx++) {
                    double px[8][8];
                    for (int r = 0; r < 8; r++)
                        for (int c = 0; c < 8; c++) px[r][c] = luma(8 * bx + c, 8 * by + r);
                    y.code(px, bw);
                }
            if (!l.grey) {
                // Chroma of 128 is neutral, so all three decoded channels must equal the
                // luminance.
                double flat[8][8];
                for (auto& row : flat)
                    for (double& p : row) p = 128;
                cb.code(flat, bw);
                cr.code(flat, bw);
            }
            const std::vector<u8> scan = bw.finish();
            jpeg.insert(jpeg.end(), scan.begin(), scan.end());
            // The end marker is appended after finish() because BitWriter would stuff a zero after
            // its 0xFF.
            jpeg.push_back(0xFF);
            jpeg.push_back(0xD9);

            const kez::test::DecodedJpeg d = kez::test::decode_jpeg(jpeg);
            ASSERT_TRUE(d.ok) << d.error;
            ASSERT_EQ(d.width, width);
            ASSERT_EQ(d.height, height);
            ASSERT_EQ(d.components, l.grey ? 1 : 3);
            for (int py = 0; py < height; py++)
                for (int px = 0; px < width; px++)
                    for (int c = 0; c < d.components; c++) {
                        const double want = luma(px, py);
                        // The gradient loses a little to quantisation and rounding, hence the
                        // tolerance; a flat 128 gives only zero coefficients and must come back
                        // exactly.
                        if (gradient)
                            ASSERT_NEAR(d.at(px, py, c), want, 2.0) << px << "," << py << " " << c;
                        else
                            ASSERT_EQ(d.at(px, py, c), 128) << px << "," << py << " " << c;
                    }
        }
    }
}

}  // namespace
