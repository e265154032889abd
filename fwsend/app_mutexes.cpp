// The named mutexes shared with the maker's scan application and service tool.
#include <memory>
#include <string>

#include "fwsend/guards.hpp"

namespace fwsend {
namespace {

// Creates the mutex as its first owner, a few tries apart. A handle of a mutex that existed
// already is closed at once: kept open, it would keep the name alive after the other program
// let go, and every later try would fail.
int take_mutex(NamedMutexes& mutexes, Clock& clock, const std::string& name,
               std::unique_ptr<NamedMutex>& slot) {
    for (int attempt = 0; attempt < kMutexTries; ++attempt) {
        if (attempt > 0) clock.sleep_ms(kMutexRetryMs);
        MutexCreation created = mutexes.create_owned(name);
        if (created.handle && !created.existed) {
            if (slot) slot->release();
            slot = std::move(created.handle);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int LockScanAppMutex(NamedMutexes& mutexes, Clock& clock, FwsendState& state) {
    return take_mutex(mutexes, clock, kScanAppMutexPrefix + state.friendly_name, state.app_mutex);
}

int LockToolMutex(NamedMutexes& mutexes, Clock& clock, FwsendState& state) {
    return take_mutex(mutexes, clock, kToolMutexName, state.tool_mutex);
}

void ReleaseAppMutexes(FwsendState& state) {
    for (std::unique_ptr<NamedMutex>* slot : {&state.app_mutex, &state.tool_mutex}) {
        if (*slot) (*slot)->release();
        slot->reset();
    }
}

}  // namespace fwsend
