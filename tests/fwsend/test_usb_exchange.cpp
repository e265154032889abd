// Command exchange and image transfer against the fake scanner: the wire form of the commands,
// every failure with its message, and the time limits of the transfers.
#include <gtest/gtest.h>

#include "fwsend/messages.hpp"
#include "fwsend/usb_exchange.hpp"
#include "tests/fwsend/fake_windows.hpp"

namespace {

using fwsend::UsbIo;
using fwsend_test::Fault;
using fwsend_test::FakeHost;
using fwsend_test::Phase;

struct ExchangeCase {
    const char* name;
    Phase phase;
    UsbIo io;
    bool short_transfer;
    const char* english;
    const char* chinese;
};

const ExchangeCase kCommandCases[] = {
    {"write call fails", Phase::Command, UsbIo::CallFailed, false, "Write to USB error!!\n\n",
     "寫入USB錯誤!!\n\n"},
    {"write runs out of time", Phase::Command, UsbIo::TimedOut, false, "USB timeout error!!\n\n",
     "USB超時錯誤!!\n\n"},
    {"write result fails", Phase::Command, UsbIo::ResultFailed, false,
     "Get USB overlapped result error!!\n\n", "獲取USB重疊結果錯誤!!\n\n"},
    {"short write", Phase::Command, UsbIo::Ok, true,
     "Request and return USB data size not matched!!\n\n", "請求與並返回USB數據大小不匹配!!\n\n"},
    {"read call fails", Phase::Reply, UsbIo::CallFailed, false, "Read from USB error!!\n\n",
     "讀取USB錯誤!!\n\n"},
    {"read runs out of time", Phase::Reply, UsbIo::TimedOut, false, "USB timeout error!!\n\n",
     "USB超時錯誤!!\n\n"},
    {"read result fails", Phase::Reply, UsbIo::ResultFailed, false,
     "Get USB overlapped result error!!\n\n", "獲取USB重疊結果錯誤!!\n\n"},
    {"short reply", Phase::Reply, UsbIo::Ok, true,
     "Request and return USB data size not matched!!\n\n", "請求與並返回USB數據大小不匹配!!\n\n"},
};

TEST(FwsendUsbExchange, CommandFailuresPrintTheirMessage) {
    for (int language : {fwsend::kEnglish, fwsend::kChinese}) {
        for (const ExchangeCase& c : kCommandCases) {
            FakeHost h;
            h.scanner.faults.push_back(
                Fault{KEZ_OP_INQUIRY, KEZ_SUB_STATUS, c.phase, c.io, c.short_transfer});
            auto device = h.usb.open(FakeHost::kScannerPath);
            ScannerStatus reply{};
            const uint64_t before = h.clock.now();
            EXPECT_EQ(fwsend::SendCommand(device.get(), fwsend::status_command(), reply, h.console,
                                          language),
                      0)
                << c.name;
            EXPECT_EQ(h.console.out, language == fwsend::kChinese ? c.chinese : c.english)
                << c.name;
            // A transfer that never completes costs its time limit and no more.
            EXPECT_LE(h.clock.now() - before, fwsend::kCommandLimitMs) << c.name;
        }
    }
}

TEST(FwsendUsbExchange, CommandsHaveTheirWireFormAndLimits) {
    FakeHost h;
    h.scanner.behaviour.variant = 8;
    auto device = h.usb.open(FakeHost::kScannerPath);
    ScannerStatus reply{};
    ASSERT_EQ(fwsend::SendCommand(device.get(), fwsend::status_command(), reply, h.console, 0), 1);
    EXPECT_EQ(reply.wFWInfo, 0);
    EXPECT_EQ(reply.byImageVariant, 8);
    ASSERT_EQ(fwsend::SendCommand(device.get(), fwsend::download_command(0x1005, 5000), reply,
                                  h.console, 0),
              1);
    EXPECT_EQ(h.console.out, "");

    const kez::ActionCommandWire status = kez::wire(fwsend::status_command());
    const uint8_t status_bytes[16] = {0x20, 0x02, 0, 0, 0x12, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(status.begin(), status.end(), status_bytes));
    const kez::ActionCommandWire download = kez::wire(fwsend::download_command(0x1005, 41944980));
    const uint8_t download_bytes[16] = {0x20, 0x02, 0, 0, 0x2A, 0, 8, 0,
                                        0x05, 0x10, 0, 0, 0x94, 0x07, 0x80, 0x02};
    EXPECT_TRUE(std::equal(download.begin(), download.end(), download_bytes));
    const kez::ActionCommandWire poll = kez::wire(fwsend::poll_command());
    EXPECT_EQ(poll[4], 0x12);
    EXPECT_EQ(poll[6], 8);

    EXPECT_EQ(h.scanner.limits, (std::vector<uint32_t>{1000, 1000, 1000, 1000}));
    EXPECT_FALSE(h.scanner.protocol_error);
}

TEST(FwsendUsbExchange, ImageTransferFailuresAndItsTimeLimit) {
    struct DataCase {
        UsbIo io;
        bool short_transfer;
        const char* english;
    };
    const DataCase cases[] = {
        {UsbIo::CallFailed, false, "Write to USB error!!\n\n"},
        {UsbIo::TimedOut, false, "USB timeout error!!\n\n"},
        {UsbIo::ResultFailed, false, "Get USB overlapped result error!!\n\n"},
        {UsbIo::Ok, true, "Request and return USB data size not matched!!\n\n"},
        {UsbIo::Ok, false, ""},
    };
    const std::vector<uint8_t> image = fwsend_test::read_image(127);
    for (const DataCase& c : cases) {
        FakeHost h;
        if (c.io != UsbIo::Ok || c.short_transfer)
            h.scanner.faults.push_back(
                Fault{KEZ_OP_WRITE, KEZ_SUB_FIRMWARE, Phase::Data, c.io, c.short_transfer});
        auto device = h.usb.open(FakeHost::kScannerPath);
        ScannerStatus reply{};
        ASSERT_EQ(fwsend::SendCommand(device.get(), fwsend::download_command(0x1002, image.size()),
                                      reply, h.console, 0),
                  1);
        const int ok = fwsend::SendData(device.get(), image.data(), image.size(), h.console, 0);
        EXPECT_EQ(ok, c.english[0] == '\0' ? 1 : 0);
        EXPECT_EQ(h.console.out, c.english);
        EXPECT_EQ(h.scanner.limits.back(), fwsend::data_limit_ms(image.size()));
    }
    // The limit grows with the image, so a whole real-size image can go through a slow link.
    EXPECT_EQ(fwsend::data_limit_ms(0), 1000u);
    EXPECT_GE(fwsend::data_limit_ms(41944980), 1000u + 41944980u / 1000u);
}

TEST(FwsendUsbExchange, NoDeviceFailsAtOnce) {
    FakeHost h;
    ScannerStatus reply{};
    EXPECT_EQ(fwsend::SendCommand(nullptr, fwsend::status_command(), reply, h.console, 0), 0);
    EXPECT_EQ(fwsend::SendData(nullptr, nullptr, 0, h.console, 0), 0);
}

}  // namespace
