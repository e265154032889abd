// Process-wide state of fwsend. The program is single-threaded: nothing here is shared between
// threads. One object lives for the whole run and is handed to each step.
#pragma once

#include <memory>
#include <string>

#include "fwsend/host.hpp"

namespace fwsend {

struct FwsendState {
    int language = 0;            // 0 English, 1 Traditional Chinese
    std::string device_path;     // the matched scanner's device object
    std::string friendly_name;   // the scanner's registry name, read in the normal ready state
    std::unique_ptr<NamedMutex> app_mutex;   // the scan application's mutex, null when not held
    std::unique_ptr<NamedMutex> tool_mutex;  // the service tool's mutex, null when not held
};

}  // namespace fwsend
