// The whole simulated scanner as a real client meets it: the device-program stand-in, the WS-Scan
// service and the web host with the handler library (eSCL), all in one temporary root, and the
// SANE configuration that names both services to sane-airscan by URL (its discovery needs an
// avahi daemon). Also scanimage, run with that configuration and bounded in time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jpeg.hpp"
#include "platform/vantor/sim_process.hpp"
#include "process.hpp"
#include "temp_root.hpp"

namespace clients_test {

// The protocol a client scans over; each service has its own sane-airscan device.
enum class Protocol { wsd, escl };
const char* protocol_name(Protocol p);

class ClientDevice {
public:
    // Starts everything with the scenario (keys: platform/vantor/scenario.hpp). ok() tells
    // whether every program listens; why() says what did not.
    explicit ClientDevice(const std::string& scenario);
    ~ClientDevice();
    ClientDevice(const ClientDevice&) = delete;
    ClientDevice& operator=(const ClientDevice&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    const std::string& root() const { return root_.path(); }
    vantor::SimProcess& sim() { return *sim_; }
    // Stops the device-program stand-in and starts it again in the same root with the
    // scenario, the services left running (as when the main device program restarts); false
    // when it does not come back.
    bool restart_device(const std::string& scenario);
    int wsd_port() const { return wsd_port_; }
    int escl_port() const { return escl_port_; }
    // SANE_CONFIG_DIR for sane-airscan.
    std::string sane_config() const { return root_.at("/sane"); }
    // The sane-airscan device name of the service.
    static std::string device_name(Protocol p);
    // Every program's log, for failure messages.
    std::string logs() const;

private:
    void start(const std::string& scenario);

    kez::test::TempRoot root_;
    std::unique_ptr<vantor::SimProcess> sim_;
    kez::test::Process wsdscan_;
    kez::test::Process webhost_;
    int wsd_port_ = -1;
    int escl_port_ = -1;
    bool ok_ = false;
    std::string why_;
};

// What one scanimage run left: its exit code and output, and its pages decoded in order.
struct ScanRun {
    int exit_code = -1;
    std::string output;
    std::vector<kez::test::DecodedJpeg> pages;
};

// Runs scanimage on the device's service with the options (device, batch output and JPEG format
// are added), writing its pages into a new directory of the root. A run that outlasts the bound
// is stopped and fails the calling test.
ScanRun scanimage(ClientDevice& device, Protocol p, const std::vector<std::string>& options,
                  std::chrono::seconds bound = std::chrono::seconds(120));

// True when scanimage and sane-airscan are installed.
bool have_sane_airscan();

}  // namespace clients_test
