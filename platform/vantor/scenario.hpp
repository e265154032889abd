// What the simulated scanner does: feeder contents, faults and timing, set by command-line
// options and/or a scenario file of "key=value" lines ('#' starts a comment). The file is read
// again whenever it changes, so a test can change the scanner's behaviour while it runs.
//
// Keys (defaults in brackets):
//   busy_ms=N          report busy (wFWInfo 4) for N ms from the first command after loading [0]
//   sheets=N           sheets in the feeder at the start of every scan [1]
//   feeder_error=C     feeder error code 0x2001..0x200E in the status, the pick and the first
//                      block record of a feeder scan [0]
//   autostart=0|1      auto-start mode: wFWInfo 16, host starts rejected with 0x7006 [0]
//   refuse_param=C     refuse every ScanParam with C (0x8003..0x8007, 0x800C) [0]
//   reject_start=0|1   reject every scan start with 0x7006 [0]
//   fail_block=K       the K-th block record of a scan (0 = first) carries fail_code [-1, none]
//   fail_code=C        code of that record, e.g. 0x2002 jam, 0x4002 abort [0x2002]; a jam
//                      (0x2002, 0x2003) then shows in the status until the file changes
//   block_delay_ms=N   time the scanner takes for every block [0]
//   missing_block=K    the K-th block of a scan is reported without writing its file [-1]
//   bank=N             bank size in bytes, a multiple of 4096 (the device uses 131072) [131072]
//   ring=N             block files in the ring, 1..64 [8]
//   trickle=N          send every answer in pieces of N bytes, 0 = whole [0]
//   quality=N          JPEG quality 1..100 [80]
//   refuse_fwpackage=C       refuse every firmware package with C, e.g. 0x7001 [0]
//   refuse_factorydefault=C  refuse every factory-default command with C [0]
//   refuse_netserver=C       refuse every network-server read and write with C [0]
//   refuse_settings=C        refuse every sleep-time, auto-off-time and panel-language write
//                            with C [0]
//   refuse_parameter=C       refuse every parameter-record read and write with C [0]
//   netserver_kind<N>=FILE   network-server record of read kind N (0..6) from FILE, zero-filled
//                            past its end, loaded when the name changes [built-in defaults]
//   wps_pin=N                the PIN a GetPinCode message puts in the snapshot, 8 digits
//                            [12345670, a valid one]
//   wps_ms=N                 time a PIN or push-button session runs before it ends [2000]
//   wps_result=N             how it ends: 0 success, 1 failure [0]
//   fail_pclist=0|1          refuse every walk-up computer list read and write [0]
//   refuse_profile=C         refuse every scan-profile store read and write and every profile
//                            command with C [0]
//   profile_kind<N>=FILE     scan-profile store of kind N (1, 4 or 25) from FILE, zero-filled
//                            past its end, loaded when the name changes [zeros: no profiles]
//   sp_test_result=N         the code a destination test of a predefined job leaves in the test
//                            result (kind 5566, -1 until a test ran) [0]
// Numbers are decimal or 0x-prefixed hexadecimal.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// Read kinds of the network server whose records a scenario may load (0..6).
constexpr int kNetServerReadKinds = 7;
// Scan-profile stores a scenario may load: kinds 1, 4 and 25, in this order.
constexpr int kProfileStores = 3;

struct Scenario {
    int busy_ms = 0;
    int sheets = 1;
    uint32_t feeder_error = 0;
    bool autostart = false;
    uint32_t refuse_param = 0;
    bool reject_start = false;
    long fail_block = -1;
    uint32_t fail_code = 0x2002;
    int block_delay_ms = 0;
    long missing_block = -1;
    uint32_t bank = 131072;
    int ring = 8;
    int trickle = 0;
    int quality = 80;
    uint32_t refuse_fwpackage = 0;
    uint32_t refuse_factorydefault = 0;
    uint32_t refuse_netserver = 0;
    uint32_t refuse_settings = 0;
    uint32_t refuse_parameter = 0;
    std::string netserver_kind[kNetServerReadKinds];
    long wps_pin = 12345670;
    int wps_ms = 2000;
    int wps_result = 0;
    bool fail_pclist = false;
    uint32_t refuse_profile = 0;
    std::string profile_kind[kProfileStores];
    long sp_test_result = 0;
};

// The index of a scan-profile store kind in Scenario::profile_kind, or -1.
int profile_store_index(long kind);

// Applies one "key=value" setting. Returns false with a message in *error for an unknown key
// or a value out of range; s is then unchanged.
bool scenario_set(Scenario& s, const std::string& key, const std::string& value,
                  std::string* error);

// Applies every line of a scenario text on top of s. Returns false (s unchanged) with the
// first line's error.
bool scenario_parse(Scenario& s, const std::string& text, std::string* error);

// Highest ring size a scenario may ask for (the device deletes this many files on a reset).
constexpr int kMaxRing = 64;

}  // namespace vantor
