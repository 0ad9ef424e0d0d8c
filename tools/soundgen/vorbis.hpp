#pragma once

#include <string>

#include "synth.hpp"

namespace soundgen {

// Writes `buf` (mono, `rate` samples a second) as an Ogg Vorbis file of the given quality
// (-0.1 to 1.0; libvorbis' variable bit rate scale). The same input gives the same bytes.
bool WriteOggVorbis(const std::string& path, const Buffer& buf, int rate = kRate,
                    float quality = 0.3f);

}  // namespace soundgen
