#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// Loads the sound resource at `path` ("Sounds/takeMoney", no extension) on the running
// backend. A clip still held by someone is handed out again rather than decoded twice. Null,
// with one log line, when there is no such resource or it cannot be decoded.
std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path);

}  // namespace engine
