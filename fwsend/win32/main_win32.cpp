// fwsend.exe: installs new firmware on the scanner over USB.
#include <string>
#include <vector>

#include "fwsend/update_flow.hpp"
#include "fwsend/win32/win32_host.hpp"

int main(int argc, char** argv) {
    fwsend::Win32UsbBus usb;
    fwsend::Win32ServiceManager services;
    fwsend::Win32Registry registry;
    fwsend::Win32Mutexes mutexes;
    fwsend::Win32Resources resources;
    fwsend::Win32Clock clock;
    fwsend::Win32Console console;
    fwsend::Host host{usb, services, registry, mutexes, resources, clock, console};

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return fwsend::run_update(host, args);
}
