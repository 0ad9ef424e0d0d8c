/*
 * Runs one background job at a time, with Finish as the single place where it ends. Start and the
 * destructor both go through Finish, because destroying or replacing a std::thread that is still
 * joinable terminates the program.
 */
#include "engine/ui/ui_warm_up.hpp"

#include "engine/assets/resources.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/ui_system.hpp"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
#define NIGHTSHIFT_WARM_UP_THREAD 1
#endif

namespace engine {

#ifdef NIGHTSHIFT_WARM_UP_THREAD
struct UiWarmUp::Worker {
    std::thread thread;
};
#else
struct UiWarmUp::Worker {};
#endif

UiWarmUp::UiWarmUp() = default;

UiWarmUp::~UiWarmUp() {
    Finish();
}

bool UiWarmUp::available() {
#ifdef NIGHTSHIFT_WARM_UP_THREAD
    return true;
#else
    return false;
#endif
}

void UiWarmUp::Start(Vec2 screen, std::vector<std::string> pictures) {
    Finish();
    // Set before the thread starts, so the layout it runs sees the new size.
    Input::SetScreenSize(screen);
#ifdef NIGHTSHIFT_WARM_UP_THREAD
    _worker = std::make_unique<Worker>();
    // The paths are moved into the thread's function, which may outlive this call.
    _worker->thread = std::thread([pictures = std::move(pictures)] {
        // The list itself is thrown away: what counts is what drawing it left in the caches.
        UiDrawList unseen;
        UiSystem::BuildDrawList(unseen);
        for (const std::string& path : pictures) Resources::LoadPicture(path);
    });
#else
    (void)pictures;
#endif
}

void UiWarmUp::Finish() {
    // Without a worker there is nothing to wait for, so repeated calls are harmless.
    if (!_worker) return;
#ifdef NIGHTSHIFT_WARM_UP_THREAD
    _worker->thread.join();
#endif
    _worker.reset();
}

}  // namespace engine
