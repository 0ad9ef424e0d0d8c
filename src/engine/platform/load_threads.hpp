#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace engine {

// Two long-lived threads that read and decode files for the window (pictures, sounds), so a
// level's start never waits for a thread to be made while others fault in their pages. Jobs
// run in the order they are posted. Builds without threads must not use it (see resources.cpp).
class LoadThreads {
public:
    static void Post(std::function<void()> job);
};

// Runs `make` on a load thread; its result comes through the future.
template <class F>
auto RunOnLoadThread(F make) -> std::future<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(make));
    auto result = task->get_future();
    LoadThreads::Post([task] { (*task)(); });
    return result;
}

}  // namespace engine
