// The level music: a 40-bar stealth groove in D minor that loops without a seam.
#pragma once

#include "synth.hpp"

namespace soundgen {

inline constexpr double kMusicBpm = 96.0;
inline constexpr int kMusicBars = 40;

// Renders the whole loop. Echo and reverb tails that run past the end are folded back onto the
// start, so playing the buffer on repeat sounds as if the song simply went on.
Buffer MakeGamePlayMusic();

}  // namespace soundgen
