#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// Loads the sound resource at `path` ("Sounds/takeMoney", no extension) on the running
// backend. A clip still held by someone is handed out again rather than decoded twice. Null,
// with one log line, when there is no such resource or it cannot be decoded.
// A clip being read by PrefetchAudioClip is waited for and taken.
std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path);

// Starts reading the clip at `path` on a load thread where the window loads in the background
// (Resources::backgroundLoading()); elsewhere, or when it is held already, does nothing. The
// next LoadAudioClip of the path takes what was read.
void PrefetchAudioClip(std::string_view path);
// Whether a clip started by PrefetchAudioClip is still being read.
bool AudioClipReading(std::string_view path);
// Waits for every clip still being read and drops them all: the backend reading them is about
// to be replaced (AudioBackend::Install calls it).
void DropAudioReads();

}  // namespace engine
