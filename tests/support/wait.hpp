// Waiting in tests for something another thread or process brings about.
#pragma once

#include <chrono>
#include <thread>

namespace kez::test {

// Polls the condition until it holds or the bound has passed; true when it holds. The result
// must be checked (ASSERT_TRUE(wait_until(...)) << why): a wait that runs out is a failure of
// the test, never a pause after which it goes on as if the event had come.
template <typename Condition>
[[nodiscard]] bool wait_until(Condition holds, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return holds();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kez::test
