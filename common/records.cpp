// Table-driven little-endian codec of the scanner-control records.
#include "common/records.hpp"

namespace kez {
namespace {

// clang-format off
const FieldDesc kScanParam[] = {
    {"dwADF", 0, 4, 1}, {"byInDataType", 4, 1, 1}, {"byOutDataType", 5, 1, 1},
    {"byInPixelBits", 6, 1, 1}, {"byOutPixelBits", 7, 1, 1}, {"dwWidthPixels", 8, 4, 1},
    {"dwWidthBytes", 12, 4, 1}, {"wXresolution", 16, 2, 1}, {"wYresolution", 18, 2, 1},
    {"ScanWindow", 20, 4, 4}, {"dwPaperWidth", 36, 4, 1}, {"dwPaperHeight", 40, 4, 1},
    {"wXScaleRatio", 44, 2, 1}, {"wYScaleRatio", 46, 2, 1}, {"byScaleRatio", 48, 1, 1},
    {"byRotateMode_Bottom", 49, 1, 1}, {"byRotateMode_Top", 50, 1, 1},
    {"byChannelDropOut", 51, 1, 1}, {"byCompression", 52, 1, 1}, {"byMPSMode", 53, 1, 1},
    {"wImageOutputMode", 54, 2, 1}, {"dwImageProcess", 56, 4, 1}, {"byOverScanLines", 60, 1, 1},
    {"byGrayFromBuf1", 61, 1, 1}, {"byContrastBrightness", 62, 1, 1},
    {"byHalftoneThreshold", 63, 1, 1}, {"byThresholdRandomRange", 64, 1, 1},
    {"byHalftoneDitherPattern", 65, 1, 1}, {"bySpecialMode", 66, 1, 1},
    {"byMiscOptions", 67, 1, 1}, {"byPDFType", 68, 1, 1}, {"bySharpSmooth", 69, 1, 1},
    {"byCTMode", 70, 1, 1}, {"byCBYUVMode", 71, 1, 1}, {"dwRealLineNum", 72, 4, 1},
    {"dwPipelineTestBits", 76, 4, 1}, {"byFillColor", 80, 1, 3}, {"byFillGray", 83, 1, 1},
    {"byAutoCropSensitivity", 92, 1, 1}, {"byBlankPageSensitivity", 93, 1, 1},
    {"byColorDetectSensitivity", 94, 1, 1}, {"byAutoColorDetectionMode", 95, 1, 1},
    {"byReserved96", 96, 1, 1}, {"byTIFType", 97, 1, 1}, {"dwPageLimit", 100, 4, 1},
    {"dwReserved", 108, 4, 6},
};

// The rows cover all 64 bytes without a gap, so reserved fields survive a round trip. kScanParam
// differs: bytes 84-91, 98-99 and 104-107 have no row there and come out as zero in both
// directions.
const FieldDesc kBlockImageStatus[] = {
    {"dwLastErr", 0, 4, 1}, {"wReserved4", 4, 2, 1}, {"byFlowStatus", 6, 1, 1},
    {"byReserved7", 7, 1, 1}, {"wReserved8", 8, 2, 1}, {"byReserved10", 10, 1, 1},
    {"bySide", 11, 1, 1}, {"wPageIndex", 12, 2, 1}, {"byRecordKind", 14, 1, 1},
    {"byValid", 15, 1, 1}, {"dwPageLines", 16, 4, 1}, {"dwPixelsPerLine", 20, 4, 1},
    {"dwLinePitch", 24, 4, 1}, {"dwBytesPerLine", 28, 4, 1}, {"dwBankBytes", 32, 4, 1},
    {"dwLastBlockEffBytes", 36, 4, 1}, {"dwRingBlocks", 40, 4, 1}, {"dwReserved44", 44, 4, 1},
    {"byColorType", 48, 1, 1}, {"byDetectedColor", 49, 1, 1}, {"byAutoModeByte2", 50, 1, 1},
    {"byRotation", 51, 1, 1}, {"dwAutoModeWord", 52, 4, 1}, {"wAutoFlags", 56, 2, 1},
    {"byDataCheck", 58, 1, 1}, {"byReserved59", 59, 1, 5},
};

// Reserved runs have rows too, so all 32 bytes are carried across.
const FieldDesc kScannerStatus[] = {
    {"dwLastErr", 0, 4, 1}, {"wFWInfo", 4, 2, 1}, {"byFlowStatus", 6, 1, 1}, {"byID", 7, 1, 1},
    {"wSensorStatus", 8, 2, 1}, {"byBurnPercent", 10, 1, 1}, {"byReserved11", 11, 1, 3},
    {"byImageVariant", 14, 1, 1}, {"byReserved15", 15, 1, 7}, {"byFeederFlag", 22, 1, 1},
    {"byReserved23", 23, 1, 7}, {"byPowerDown", 30, 1, 1}, {"byReserved31", 31, 1, 1},
};

// byZero5, byZero7 and wZero10 are copied as they stand, not forced to zero or checked.
const FieldDesc kActionCommand[] = {
    {"dwSignature", 0, 4, 1}, {"byOPCode", 4, 1, 1}, {"byZero5", 5, 1, 1},
    {"bySubCode", 6, 1, 1}, {"byZero7", 7, 1, 1}, {"wDTQ", 8, 2, 1}, {"wZero10", 10, 2, 1},
    {"dwLength", 12, 4, 1},
};

// The width comes from the row and not from the by prefix: byBrightness and byContrast take two
// bytes each.
const FieldDesc kGammaStr[] = {
    {"wGamma", 0, 2, 1}, {"byBrightness", 2, 2, 1}, {"byContrast", 4, 2, 1},
    {"wHighlight", 6, 2, 1}, {"wShadow", 8, 2, 1},
};
// clang-format on

// Host offsets must equal the wire offsets the tables give; checked once per field here.
#define KEZ_CHECK(T, m, off) static_assert(offsetof(T, m) == (off), #T "." #m)
// The codec uses one offset for both the host struct and the wire buffer. If a member moved, it
// would read or write the wrong bytes, so a mismatch stops the build instead.
KEZ_CHECK(ScanParam, dwWidthBytes, 12);
KEZ_CHECK(ScanParam, ScanWindow, 20);
KEZ_CHECK(ScanParam, wXScaleRatio, 44);
KEZ_CHECK(ScanParam, wImageOutputMode, 54);
KEZ_CHECK(ScanParam, dwRealLineNum, 72);
KEZ_CHECK(ScanParam, byFillColor, 80);
KEZ_CHECK(ScanParam, byAutoCropSensitivity, 92);
KEZ_CHECK(BlockImageStatus, bySide, 11);
KEZ_CHECK(BlockImageStatus, dwPageLines, 16);
KEZ_CHECK(BlockImageStatus, dwBankBytes, 32);
KEZ_CHECK(BlockImageStatus, dwRingBlocks, 40);
KEZ_CHECK(BlockImageStatus, dwAutoModeWord, 52);
KEZ_CHECK(BlockImageStatus, wAutoFlags, 56);
KEZ_CHECK(ScannerStatus, wSensorStatus, 8);
KEZ_CHECK(ScannerStatus, byBurnPercent, 10);
KEZ_CHECK(ScannerStatus, byImageVariant, 14);
KEZ_CHECK(ActionCommand, wDTQ, 8);
KEZ_CHECK(ActionCommand, dwLength, 12);
KEZ_CHECK(GammaStr, wShadow, 8);
#undef KEZ_CHECK

// Walks the table and converts each element from host order to little-endian. N is deduced from
// the array, so the table must be passed as an array, not a pointer. The buffer must hold size
// bytes and must not overlap rec, because it is cleared before rec is read.
template <std::size_t N>
void encode(const FieldDesc (&table)[N], const void* rec, uint8_t* out, std::size_t size) {
    // Bytes that no row describes stay zero, so host padding or stale memory never reaches the
    // wire.
    std::memset(out, 0, size);
    const uint8_t* base = static_cast<const uint8_t*>(rec);
    for (const FieldDesc& f : table) {
        for (std::size_t i = 0; i < f.count; ++i) {
            // Array elements follow each other without gaps: ScanWindow (offset 20, width 4, count
            // 4) visits 20, 24, 28 and 32.
            const std::size_t off = f.offset + i * f.width;
            if (f.width == 1) {
                out[off] = base[off];
            } else if (f.width == 2) {
                uint16_t v;
                // Copying through a local avoids alignment and aliasing assumptions about the
                // untyped record pointer.
                std::memcpy(&v, base + off, 2);
                put_le16(out + off, v);
            } else {
                // Any width other than 1 or 2 is handled as 4 bytes, so a new row must use 1, 2 or
                // 4.
                uint32_t v;
                std::memcpy(&v, base + off, 4);
                put_le32(out + off, v);
            }
        }
    }
}

// Mirror of encode: the same rows drive both directions, so one table edit changes both. Values
// are not range-checked; a caller that needs limits has to test the fields afterwards.
template <std::size_t N>
void decode(const FieldDesc (&table)[N], const uint8_t* in, void* rec, std::size_t size) {
    uint8_t* base = static_cast<uint8_t*>(rec);
    // Clears the record first, so members without a row read as zero rather than keeping their old
    // contents. The input must therefore not alias the record.
    std::memset(base, 0, size);
    for (const FieldDesc& f : table) {
        for (std::size_t i = 0; i < f.count; ++i) {
            const std::size_t off = f.offset + i * f.width;
            if (f.width == 1) {
                base[off] = in[off];
            } else if (f.width == 2) {
                // For example, the bytes 2C 01 give 0x012C = 300 on any host.
                const uint16_t v = le16(in + off);
                std::memcpy(base + off, &v, 2);
            } else {
                const uint32_t v = le32(in + off);
                std::memcpy(base + off, &v, 4);
            }
        }
    }
}

}  // namespace

// The record type selects the overload and thereby the table. The array bound in the parameter is
// only documentation, since it decays to a pointer; the caller must provide the full size.
void to_wire(const ScanParam& r, uint8_t out[KEZ_SCANPARAM_SIZE]) {
    encode(kScanParam, &r, out, KEZ_SCANPARAM_SIZE);
}
void to_wire(const BlockImageStatus& r, uint8_t out[KEZ_BLOCKIMAGESTATUS_SIZE]) {
    encode(kBlockImageStatus, &r, out, KEZ_BLOCKIMAGESTATUS_SIZE);
}
void to_wire(const ScannerStatus& r, uint8_t out[KEZ_SCANNERSTATUS_SIZE]) {
    encode(kScannerStatus, &r, out, KEZ_SCANNERSTATUS_SIZE);
}
void to_wire(const ActionCommand& r, uint8_t out[KEZ_ACTIONCOMMAND_SIZE]) {
    encode(kActionCommand, &r, out, KEZ_ACTIONCOMMAND_SIZE);
}
void to_wire(const GammaStr& r, uint8_t out[KEZ_GAMMASTR_SIZE]) {
    encode(kGammaStr, &r, out, KEZ_GAMMASTR_SIZE);
}

// sizeof r equals the wire size, which the header asserts for each record, so the whole record is
// cleared before it is filled.
void from_wire(const uint8_t in[KEZ_SCANPARAM_SIZE], ScanParam& r) {
    decode(kScanParam, in, &r, sizeof r);
}
void from_wire(const uint8_t in[KEZ_BLOCKIMAGESTATUS_SIZE], BlockImageStatus& r) {
    decode(kBlockImageStatus, in, &r, sizeof r);
}
void from_wire(const uint8_t in[KEZ_SCANNERSTATUS_SIZE], ScannerStatus& r) {
    decode(kScannerStatus, in, &r, sizeof r);
}
void from_wire(const uint8_t in[KEZ_ACTIONCOMMAND_SIZE], ActionCommand& r) {
    decode(kActionCommand, in, &r, sizeof r);
}
void from_wire(const uint8_t in[KEZ_GAMMASTR_SIZE], GammaStr& r) {
    decode(kGammaStr, in, &r, sizeof r);
}

// The count is taken with sizeof, which works only because the real array is visible here. n is
// written unconditionally and must not be null. The returned table is static storage, which the
// caller must not free.
#define KEZ_TABLE_ACCESSOR(fn, table)                      \
    const FieldDesc* fn(std::size_t* n) {                  \
        *n = sizeof(table) / sizeof(table[0]);             \
        return table;                                      \
    }
KEZ_TABLE_ACCESSOR(scanparam_fields, kScanParam)
KEZ_TABLE_ACCESSOR(blockimagestatus_fields, kBlockImageStatus)
KEZ_TABLE_ACCESSOR(scannerstatus_fields, kScannerStatus)
KEZ_TABLE_ACCESSOR(actioncommand_fields, kActionCommand)
KEZ_TABLE_ACCESSOR(gammastr_fields, kGammaStr)
#undef KEZ_TABLE_ACCESSOR

namespace {
// The values both services start from; they differ only where the callers below set them.
ScanParam common_initial_scanparam() {
    ScanParam p;
    // Fields not assigned below start at zero, including the unused and reserved ones.
    std::memset(&p, 0, sizeof p);
    p.byInDataType = 3;
    p.byOutDataType = 3;
    p.byInPixelBits = 24;
    p.byOutPixelBits = 24;
    p.dwWidthPixels = 2550;
    // Must agree with the width and depth: 2550 pixels * 24 bits / 8 = 7650 bytes. Whoever changes
    // either one has to recompute this.
    p.dwWidthBytes = 7650;
    p.wXresolution = 300;
    p.wYresolution = 300;
    p.ScanWindow.xPos = 0;
    p.ScanWindow.yPos = 0;
    // The window starts at 0,0 and has the same extent as the paper size below, so it covers the
    // full sheet.
    p.ScanWindow.xExtent = 2550;
    p.ScanWindow.yExtent = 3510;
    p.dwPaperWidth = 2550;
    p.dwPaperHeight = 3510;
    p.wXScaleRatio = 100;
    p.wYScaleRatio = 100;
    p.wImageOutputMode = KEZ_JOB_COLOR;
    p.byHalftoneDitherPattern = 4;
    p.dwReserved[1] = 79;
    return p;
}
}  // namespace

ScanParam wsscan_initial_scanparam() {
    ScanParam p = common_initial_scanparam();
    // Starts on the flatbed, whereas the eSCL values start on the feeder in simplex mode.
    p.dwADF = KEZ_ADF_FLATBED;
    p.byCompression = 5;
    // Bits 15 and 0: ImagePipeline_GAMMA_EN and ImagePipeline_SH_CORRECT_EN.
    p.dwImageProcess = 0x8001;
    p.byHalftoneThreshold = 170;
    // Equals KEZ_SOURCE_NETWORK.
    p.byReserved96 = 1;
    return p;
}

ScanParam escl_initial_scanparam() {
    ScanParam p = common_initial_scanparam();
    p.dwADF = KEZ_ADF_SIMPLEX;
    p.byCompression = 0;
    // Only ImagePipeline_SH_CORRECT_EN; unlike the WS-Scan start value, the gamma bit is off.
    p.dwImageProcess = 1;
    p.byHalftoneThreshold = 128;
    p.byBlankPageSensitivity = 2;
    p.byColorDetectSensitivity = 2;
    // Equals KEZ_SOURCE_USB, also the value left by the common part; a network job has to set it
    // to 1 afterwards.
    p.byReserved96 = 0;
    return p;
}

// Fills only the header; length announces a payload that is transferred separately. For example,
// op 0x12, sub 2, dtq 0 and length 0 encode as 20 02 00 00 12 00 02 00 followed by eight zero
// bytes.
ActionCommand make_action_command(uint8_t op, uint8_t sub, uint16_t dtq, uint32_t length) {
    ActionCommand c;
    // Gives the three zero fields their value, since nothing below assigns them.
    std::memset(&c, 0, sizeof c);
    c.dwSignature = KEZ_ACTION_SIGNATURE;
    c.byOPCode = op;
    c.bySubCode = sub;
    c.wDTQ = dtq;
    c.dwLength = length;
    return c;
}

// There is no memset here, so every member must be assigned; a field added to GammaStr would
// otherwise be returned uninitialised.
GammaStr escl_initial_gammastr() {
    GammaStr g;
    g.wGamma = 180;
    // 996 is 0x03E4 and needs the 16-bit field, despite the by prefix.
    g.byBrightness = 996;
    g.byContrast = 996;
    g.wHighlight = 1482;
    g.wShadow = 101;
    return g;
}

}  // namespace kez
