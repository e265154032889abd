// Wire form of the scanner-control records: explicit little-endian encoding at the fixed
// offsets, whatever the host's byte order or struct layout, plus the start values the two scan
// services build their ScanParam from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/kez_records.h"

namespace kez {

// One field of a record: where it lies on the wire and how wide each element is.
struct FieldDesc {
    const char* name;
    std::size_t offset;
    std::size_t width;  // bytes per element: 1, 2 or 4
    std::size_t count;  // elements (arrays), 1 for scalars
};

// Little-endian helpers over raw bytes.
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

using ScanParamWire = std::array<uint8_t, KEZ_SCANPARAM_SIZE>;
using BlockImageStatusWire = std::array<uint8_t, KEZ_BLOCKIMAGESTATUS_SIZE>;
using ScannerStatusWire = std::array<uint8_t, KEZ_SCANNERSTATUS_SIZE>;
using ActionCommandWire = std::array<uint8_t, KEZ_ACTIONCOMMAND_SIZE>;
using GammaStrWire = std::array<uint8_t, KEZ_GAMMASTR_SIZE>;

// Encode a record into its wire bytes; unused bytes are zero.
void to_wire(const ScanParam& r, uint8_t out[KEZ_SCANPARAM_SIZE]);
void to_wire(const BlockImageStatus& r, uint8_t out[KEZ_BLOCKIMAGESTATUS_SIZE]);
void to_wire(const ScannerStatus& r, uint8_t out[KEZ_SCANNERSTATUS_SIZE]);
void to_wire(const ActionCommand& r, uint8_t out[KEZ_ACTIONCOMMAND_SIZE]);
void to_wire(const GammaStr& r, uint8_t out[KEZ_GAMMASTR_SIZE]);

// Decode wire bytes into a record.
void from_wire(const uint8_t in[KEZ_SCANPARAM_SIZE], ScanParam& r);
void from_wire(const uint8_t in[KEZ_BLOCKIMAGESTATUS_SIZE], BlockImageStatus& r);
void from_wire(const uint8_t in[KEZ_SCANNERSTATUS_SIZE], ScannerStatus& r);
void from_wire(const uint8_t in[KEZ_ACTIONCOMMAND_SIZE], ActionCommand& r);
void from_wire(const uint8_t in[KEZ_GAMMASTR_SIZE], GammaStr& r);

template <class R, std::size_t N>
std::array<uint8_t, N> wire_of(const R& r) {
    std::array<uint8_t, N> a{};
    to_wire(r, a.data());
    return a;
}
inline ScanParamWire wire(const ScanParam& r) { return wire_of<ScanParam, KEZ_SCANPARAM_SIZE>(r); }
inline BlockImageStatusWire wire(const BlockImageStatus& r) {
    return wire_of<BlockImageStatus, KEZ_BLOCKIMAGESTATUS_SIZE>(r);
}
inline ScannerStatusWire wire(const ScannerStatus& r) {
    return wire_of<ScannerStatus, KEZ_SCANNERSTATUS_SIZE>(r);
}
inline ActionCommandWire wire(const ActionCommand& r) {
    return wire_of<ActionCommand, KEZ_ACTIONCOMMAND_SIZE>(r);
}
inline GammaStrWire wire(const GammaStr& r) { return wire_of<GammaStr, KEZ_GAMMASTR_SIZE>(r); }

// The field tables (name, wire offset, element width, count) that the codec walks.
const FieldDesc* scanparam_fields(std::size_t* n);
const FieldDesc* blockimagestatus_fields(std::size_t* n);
const FieldDesc* scannerstatus_fields(std::size_t* n);
const FieldDesc* actioncommand_fields(std::size_t* n);
const FieldDesc* gammastr_fields(std::size_t* n);

// Start values of a WS-Scan job's ScanParam (KEZ_Init_ScanParam).
ScanParam wsscan_initial_scanparam();
// Start values of an eSCL job's ScanParam (do_fill_scanparam).
ScanParam escl_initial_scanparam();

// An ActionCommand with the signature set.
ActionCommand make_action_command(uint8_t op, uint8_t sub, uint16_t dtq, uint32_t length);

// Start values of the eSCL tone settings.
GammaStr escl_initial_gammastr();

// True for the status codes that end a scan as an error (above 0x2000; 0xFFFF is a data block).
inline bool kvce_is_error(uint32_t code) {
    return code > KVCE_ERROR_THRESHOLD && code != KVCE_BLOCK_MORE;
}

}  // namespace kez
