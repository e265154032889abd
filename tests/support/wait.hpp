// Waiting in tests for something another thread or process brings about.
#pragma once

#include <chrono>
#include <thread>

namespace kez::test {

// Polls the condition until it holds or the bound has passed; true when it holds. The bound is
// generous on purpose: a loaded machine only makes the wait longer, it never fails the test.
template <typename Condition>
bool wait_until(Condition holds, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return holds();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace kez::test
