#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace Kesto::Testing {

// Runs body(i) on `count` threads that all wait until every one of them is running, so that
// their first calls race as closely as the machine allows; returns when all have finished.
inline void startTogether(int count, const std::function<void(int)>& body)
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            body(i);
        });
    }
    while (ready.load() < count)
        std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace Kesto::Testing
