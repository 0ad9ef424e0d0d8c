#include "engine/core/spread_work.hpp"

#include "engine/core/time.hpp"

namespace engine {
namespace {

struct SpreadState {
    bool on = false;
    uint64_t frame = 0;  // the frame `spent` counts
    double spent = 0.0;
};

SpreadState& Spread() {
    static SpreadState s;
    return s;
}

// The count for the frame now running, started afresh in each new frame.
SpreadState& ThisFrame() {
    SpreadState& s = Spread();
    if (s.frame != Time::frameCount()) {
        s.frame = Time::frameCount();
        s.spent = 0.0;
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

bool SpreadWork::HasTime() {
    return !Spread().on || ThisFrame().spent < kBudgetMs;
}

void SpreadWork::Spent(double ms) {
    if (Spread().on) ThisFrame().spent += ms;
}

double SpreadWork::SpentMs() {
    return ThisFrame().spent;
}

}  // namespace engine
