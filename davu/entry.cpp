// Entry exports: the host hands over its scanner-control handle and its USB interrupt routine.
#include <cstdio>

#include "library_state.hpp"

namespace kez::davu {

std::atomic<int> davu_kvc_fd{-1};
std::atomic<davu_usb_intr_cb> USBIntr{nullptr};

}  // namespace kez::davu

using namespace kez::davu;

extern "C" {

int DAVU_Init(int kvc_handle)
{
    davu_kvc_fd = kvc_handle;
    return 0;
}

int DAVU_SetUSBIntrCB(davu_usb_intr_cb routine)
{
    USBIntr = routine;
    std::printf("Set USBIntr as %p\n", (void *)routine);
    return 0;
}

int DAVU_ValidUSBIntrCB(void)
{
    davu_usb_intr_cb routine = USBIntr;
    std::printf("Get USBIntr as %p\n", (void *)routine);
    return routine ? 1 : 0;
}

int DAVU_USBIntr(unsigned char *packet, int count)
{
    davu_usb_intr_cb routine = USBIntr;
    if (routine)
        routine(packet, count, 0);
    return 0;
}

}  // extern "C"
