#include "engine/platform/background_writer.hpp"

#include <deque>
#include <utility>

// The web build has no threads the game may wait on: there, every write is done at once.
#if !defined(__EMSCRIPTEN__)
#define NIGHTSHIFT_WRITER_THREAD 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Job {
    fs::path target;
    std::string text;
    BackgroundWriter::Done done;
    void (*reached)(AtomicWriteStep) = nullptr;
};

void Write(Job& job) {
    std::string error;
    const bool ok = ReplaceFileAtomically(job.target, job.text, error, job.reached);
    if (job.done) job.done(ok, error);
}

#ifdef NIGHTSHIFT_WRITER_THREAD

struct Writer {
    std::mutex mutex;
    std::condition_variable wake;  // a job came, or the thread is to stop
    std::condition_variable idle;  // the queue ran empty with nothing being written
    std::deque<Job> queue;
    bool busy = false;
    bool stop = false;
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty()) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            Write(job);
            lock.lock();
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }
};

// Never destroyed: a static destructor must not meet a running thread.
Writer& W() {
    static auto* writer = new Writer();
    return *writer;
}

#endif

}  // namespace

void BackgroundWriter::SetEnabled(bool on) {
#ifdef NIGHTSHIFT_WRITER_THREAD
    Writer& w = W();
    std::unique_lock lock(w.mutex);
    if (on == w.thread.joinable()) return;
    if (on) {
        w.stop = false;
        w.thread = std::thread([&w] { w.Run(); });
        return;
    }
    // The thread finishes the queue before it stops.
    w.stop = true;
    lock.unlock();
    w.wake.notify_all();
    w.thread.join();
#else
    (void)on;
#endif
}

bool BackgroundWriter::enabled() {
#ifdef NIGHTSHIFT_WRITER_THREAD
    Writer& w = W();
    std::lock_guard lock(w.mutex);
    return w.thread.joinable();
#else
    return false;
#endif
}

void BackgroundWriter::Submit(const fs::path& target, std::string text, Done done,
                              void (*reached)(AtomicWriteStep)) {
    Job job{target, std::move(text), std::move(done), reached};
#ifdef NIGHTSHIFT_WRITER_THREAD
    Writer& w = W();
    {
        std::lock_guard lock(w.mutex);
        if (w.thread.joinable()) {
            for (Job& waiting : w.queue) {
                if (waiting.target == job.target) {
                    waiting = std::move(job);
                    return;
                }
            }
            w.queue.push_back(std::move(job));
            w.wake.notify_one();
            return;
        }
    }
#endif
    Write(job);
}

void BackgroundWriter::Flush() {
#ifdef NIGHTSHIFT_WRITER_THREAD
    Writer& w = W();
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&w] { return w.queue.empty() && !w.busy; });
#endif
}

}  // namespace engine
