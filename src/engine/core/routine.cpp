#include "engine/core/routine.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

// A routine's wait lives in its coroutine frame, which is set only while it runs. Each entry
// keeps a copy, taken when the routine stops, so the phases look at one packed list and not
// into every frame on the heap.
struct Wait {
    WaitKind kind = WaitKind::None;
    uint64_t suspendFrame = 0;
    double resumeAt = 0.0;
    const WaitUntil* until = nullptr;
};

struct Entry {
    Routine::Handle handle;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;
    RoutineId id = 0;
    bool running = false;
    bool stopRequested = false;
    Wait wait;
};

// What the waits of every entry came to when a phase last looked at them all: routines that
// must be looked at every frame, those waiting for the end of one, and the earliest time on
// each clock that any other comes due. While it holds, a phase that nothing can be due in is
// passed over, and one where only the every-frame routines can be due looks at those alone.
// Starting a routine makes it stale; stopping one only makes fewer due.
bool EveryFrame(WaitKind kind) {
    return kind == WaitKind::None || kind == WaitKind::Frame || kind == WaitKind::Until;
}

struct Outlook {
    bool known = false;
    size_t endOfFrame = 0;
    double nextGameTime = 0.0;
    double nextRealTime = 0.0;

    // Every kind but the every-frame ones, which the phase lists itself (g_everyFrame).
    void Add(const Wait& w) {
        switch (w.kind) {
            case WaitKind::GameTime:
                nextGameTime = std::min(nextGameTime, w.resumeAt);
                break;
            case WaitKind::RealTime:
                nextRealTime = std::min(nextRealTime, w.resumeAt);
                break;
            case WaitKind::EndOfFrame:
                ++endOfFrame;
                break;
            case WaitKind::None:
            case WaitKind::Frame:
            case WaitKind::Until:
                break;
        }
    }
};
Outlook g_outlook;
// Places in the entry list of the routines waiting in an every-frame way as the outlook found
// them, in order (kept right when the list is closed up).
std::vector<uint32_t>* g_everyFrame = nullptr;
std::vector<uint32_t>& EveryFrameAt() {
    if (!g_everyFrame) {
        g_everyFrame = new std::vector<uint32_t>();
        g_everyFrame->reserve(64);
    }
    return *g_everyFrame;
}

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
    Entry& e = entries[i];
    e.running = false;
    if (e.stopRequested || h.done()) {
        h.destroy();
        e.handle = {};
        g_holes = true;
        return;
    }
    const auto& p = h.promise();
    e.wait = {p.kind, p.suspendFrame, p.resumeAt, p.until};
}

bool IsDue(const Entry& e, bool endOfFrame) {
    if (!e.handle || e.running) return false;
    const Wait& p = e.wait;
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
    auto& everyFrame = EveryFrameAt();
    size_t out = 0;
    size_t listed = 0;  // the next place of the every-frame list to look at
    size_t kept = 0;    // ... and of what it keeps
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool keep = entries[i].handle || entries[i].running;
        if (listed < everyFrame.size() && everyFrame[listed] == i) {
            if (keep) everyFrame[kept++] = static_cast<uint32_t>(out);
            ++listed;
        }
        if (keep) {
            if (out != i) entries[out] = entries[i];
            ++out;
        }
    }
    everyFrame.resize(kept);
    entries.resize(out);
}

// Whether the outlook proves that no routine waiting on a clock is due in this phase.
bool NoTimedDue() {
    const Outlook& o = g_outlook;
    return o.known && !(Time::time() + 1e-6 >= o.nextGameTime) &&
           !(Time::unscaledTime() + 1e-6 >= o.nextRealTime);
}

// Looks at entry i in the phase: resumes it if it is due, then adds its wait to `outlook`.
// True when it is left waiting in an every-frame way (which the outlook does not count).
bool Visit(size_t i, bool endOfFrame, Outlook& outlook) {
    auto& entries = Entries();
    Entry& e = entries[i];
    if (IsDue(e, endOfFrame)) {
        if (!e.owner) {  // owner gone without stopping us: never resume into a dead object
            e.handle.destroy();
            e.handle = {};
            g_holes = true;
            return false;
        }
        ResumeAt(i);
    }
    const Entry& after = entries[i];
    if (!after.handle) return false;
    if (EveryFrame(after.wait.kind)) return true;
    outlook.Add(after.wait);
    return false;
}

void RunPhase(bool endOfFrame) {
    auto& everyFrame = EveryFrameAt();
    if (g_outlook.known && (endOfFrame ? g_outlook.endOfFrame == 0
                                       : everyFrame.empty() && NoTimedDue())) {
        Compact();
        return;
    }
    auto& entries = Entries();
    if (!endOfFrame && NoTimedDue()) {
        // Only the every-frame routines can be due: they are looked at alone, in the order
        // the whole walk would take them. The others keep their waits, so the outlook keeps
        // what it knew of them.
        Outlook outlook = g_outlook;
        const size_t before = entries.size();
        size_t kept = 0;
        for (size_t k = 0; k < everyFrame.size(); ++k) {
            const uint32_t i = everyFrame[k];
            if (Visit(i, false, outlook)) everyFrame[kept++] = i;
        }
        everyFrame.resize(kept);
        // A routine started meanwhile is in no list: the next phase looks at them all.
        outlook.known = entries.size() == before;
        g_outlook = outlook;
        Compact();
        return;
    }
    Outlook outlook;
    outlook.nextGameTime = outlook.nextRealTime = std::numeric_limits<double>::infinity();
    everyFrame.clear();
    // Routines started during this phase wait at least until the next frame, so walking the
    // growing list by index is safe and resumes each due routine once. Each entry's wait is
    // added to the outlook once the entry is done with for this phase.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Visit(i, endOfFrame, outlook)) everyFrame.push_back(static_cast<uint32_t>(i));
    }
    outlook.known = true;
    g_outlook = outlook;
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
    entries.push_back(Entry{h, Handle<Component>(owner), owner, id, false, false, {}});
    g_outlook.known = false;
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
    // Most frames nothing waits for their end and nothing is to be closed up.
    if (g_outlook.known && g_outlook.endOfFrame == 0 && !g_holes) return;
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
    g_outlook.known = false;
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
