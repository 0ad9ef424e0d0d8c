#include "engine/core/spread_work.hpp"

#include "engine/core/time.hpp"

namespace engine {
namespace {

struct SpreadState {
    bool on = false;
    uint64_t frame = 0;  // the frame `spent` counts
    double spent = 0.0;
    bool waiting = false;      // a piece that shows was left waiting in this frame
    bool waitedLast = false;   // ... and in the frame before
};

SpreadState& Spread() {
    static SpreadState s;
    return s;
}

// The count for the frame now running, started afresh in each new frame.
SpreadState& ThisFrame() {
    SpreadState& s = Spread();
    if (s.frame != Time::frameCount()) {
        s.waitedLast = s.frame + 1 == Time::frameCount() && s.waiting;
        s.frame = Time::frameCount();
        s.spent = 0.0;
        s.waiting = false;
    }
    return s;
}

}  // namespace

void SpreadWork::SetOn(bool on) {
    Spread().on = on;
}

bool SpreadWork::on() {
    return Spread().on;
}

bool SpreadWork::HasTime(bool shows) {
    if (!Spread().on) return true;
    const SpreadState& s = ThisFrame();
    return s.spent < kBudgetMs && (shows || !s.waitedLast);
}

void SpreadWork::LeftWaiting() {
    if (Spread().on) ThisFrame().waiting = true;
}

void SpreadWork::Spent(double ms) {
    if (Spread().on) ThisFrame().spent += ms;
}

double SpreadWork::SpentMs() {
    return ThisFrame().spent;
}

}  // namespace engine
