// The nine sound effects, one function each, named after the effect ids of the game.
#pragma once

#include <string>
#include <vector>

#include "synth.hpp"

namespace soundgen {

struct Effect {
    std::string name;  // file stem: Sounds/<name>.wav
    Buffer (*make)();
};

const std::vector<Effect>& Effects();

// Mixes a reverberated copy under the dry signal and keeps the decay.
Buffer WithReverb(const Buffer& dry, double wet, double tail, double room = 0.8);

}  // namespace soundgen
