// The web build may have no threads: nothing there posts a job.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include "engine/platform/load_threads.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr int kThreads = 2;

class Pool {
public:
    Pool() {
        for (int i = 0; i < kThreads; ++i) _threads.emplace_back([this] { Run(); });
    }
    // At exit: the jobs still waiting are dropped (their futures say so), the running ones end.
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
            _jobs.clear();
        }
        _wake.notify_all();
        for (std::thread& t : _threads) t.join();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
                if (_stop) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stop = false;
    std::vector<std::thread> _threads;
};

}  // namespace

void LoadThreads::Post(std::function<void()> job) {
    // Made on the first job, after whatever state the jobs read (so it goes first at exit).
    static Pool pool;
    pool.Post(std::move(job));
}

}  // namespace engine
#endif
