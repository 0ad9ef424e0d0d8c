#include "engine/core/routine.hpp"

#include <spdlog/spdlog.h>

#include <exception>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

struct Entry {
    Routine::Handle handle;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;
    RoutineId id = 0;
    bool running = false;
    bool stopRequested = false;
};

// Never destroyed: components may stop their routines during static destruction at exit. A
// plain pointer, not a function's static: the frame's walk asks for the list at every step.
std::vector<Entry>* g_entries = nullptr;
std::vector<Entry>& Entries() {
    if (!g_entries) {
        g_entries = new std::vector<Entry>();
        g_entries->reserve(1024);
    }
    return *g_entries;
}

RoutineId g_nextId = 1;
// Some entry lost its routine since the last Compact: only then is there anything to close up.
bool g_holes = false;

// Resumes entry i; afterwards destroys it if it finished or was stopped while it ran.
void ResumeAt(size_t i) {
    auto& entries = Entries();
    entries[i].running = true;
    Routine::Handle h = entries[i].handle;
    h.promise().kind = WaitKind::None;
    h.resume();
    // The vector may have grown while the routine ran: index again.
    Entry& e = Entries()[i];
    e.running = false;
    if (e.stopRequested || h.done()) {
        h.destroy();
        e.handle = {};
        g_holes = true;
    }
}

bool IsDue(const Entry& e, bool endOfFrame) {
    if (!e.handle || e.running) return false;
    const auto& p = e.handle.promise();
    if (p.suspendFrame >= Time::frameCount() && p.kind != WaitKind::EndOfFrame) return false;
    switch (p.kind) {
        case WaitKind::EndOfFrame:
            return endOfFrame && p.suspendFrame <= Time::frameCount();
        case WaitKind::Frame:
        case WaitKind::None:
            return !endOfFrame;
        case WaitKind::GameTime:
            return !endOfFrame && Time::time() + 1e-6 >= p.resumeAt;
        case WaitKind::RealTime:
            return !endOfFrame && Time::unscaledTime() + 1e-6 >= p.resumeAt;
        case WaitKind::Until:
            return !endOfFrame && p.until->Check();
    }
    return false;
}

void Compact() {
    if (!g_holes) return;
    g_holes = false;
    auto& entries = Entries();
    size_t out = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].handle || entries[i].running) {
            if (out != i) entries[out] = entries[i];
            ++out;
        }
    }
    entries.resize(out);
}

void RunPhase(bool endOfFrame) {
    auto& entries = Entries();
    // Routines started during this phase wait at least until the next frame, so walking the
    // growing list by index is safe and resumes each due routine once.
    for (size_t i = 0; i < Entries().size(); ++i) {
        Entry& e = entries[i];
        if (!IsDue(e, endOfFrame)) continue;
        if (!e.owner) {  // owner gone without stopping us: never resume into a dead object
            e.handle.destroy();
            e.handle = {};
            g_holes = true;
            continue;
        }
        ResumeAt(i);
    }
    Compact();
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        spdlog::error("routine ended by an exception: {}", ex.what());
    } catch (...) {
        spdlog::error("routine ended by an unknown exception");
    }
}

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double resumeAt, const WaitUntil* until) {
    auto& p = h.promise();
    p.kind = kind;
    p.suspendFrame = Time::frameCount();
    p.resumeAt = resumeAt;
    p.until = until;
}

void SuspendFor(Routine::Handle h, WaitKind kind, float seconds) {
    double now = kind == WaitKind::RealTime ? Time::unscaledTime() : Time::time();
    Suspend(h, kind, now + seconds);
}
}  // namespace detail

RoutineId Routines::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    auto& entries = Entries();
    RoutineId id = g_nextId++;
    if (g_nextId == 0) g_nextId = 1;
    entries.push_back(Entry{h, Handle<Component>(owner), owner, id, false, false});
    size_t index = entries.size() - 1;
    h.promise().suspendFrame = Time::frameCount();
    ResumeAt(index);
    return Entries()[index].handle ? id : 0;
}

void Routines::Stop(RoutineId id) {
    for (auto& e : Entries()) {
        if (e.id != id || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            e.handle.destroy();
            e.handle = {};
            g_holes = true;
        }
    }
}

void Routines::StopAll(const Component* owner) {
    // Destroying a routine's frame runs its locals' destructors, which may start or stop other
    // routines: index afresh every step.
    for (size_t i = 0; i < Entries().size(); ++i) {
        Entry& e = Entries()[i];
        if (e.ownerKey != owner || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            Routine::Handle h = e.handle;
            e.handle = {};
            g_holes = true;
            h.destroy();
        }
    }
}

void Routines::ResumeFrame() {
    RunPhase(false);
}
void Routines::ResumeEndOfFrame() {
    RunPhase(true);
}

bool Routines::IsRunning(RoutineId id) {
    for (const auto& e : Entries()) {
        if (e.id == id) return e.handle && !e.stopRequested;
    }
    return false;
}

size_t Routines::Count() {
    size_t n = 0;
    for (const auto& e : Entries()) n += (e.handle && !e.stopRequested) ? 1 : 0;
    return n;
}

void Routines::Clear() {
    auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].handle && !entries[i].running) {
            Routine::Handle h = entries[i].handle;
            entries[i].handle = {};
            g_holes = true;
            h.destroy();
        }
    }
    Compact();
}

}  // namespace engine
