#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/atomic_file.hpp"

namespace engine {

// Crash-safe file replacements (ReplaceFileAtomically) done by a writer thread, so that a save
// never holds up a frame while the disk syncs. Writes land in the order they were asked; a newer
// text for a file whose older text is still waiting takes its place (the file goes straight to
// the newest state, each step still whole). While it is off (the default, and always in the
// web build, which has no threads the game may wait on) every write is done at once, on the
// caller's thread.
class BackgroundWriter {
public:
    // Told on the writer thread whether the text is in place, and if not, why.
    using Done = std::function<void(bool ok, const std::string& error)>;

    // Off waits for every write asked so far and ends the writer thread.
    static void SetEnabled(bool on);
    static bool enabled();

    // Replaces `target` with `text` now (off) or on the writer thread (on); `done` is told the
    // outcome either way. `reached` is passed on to ReplaceFileAtomically.
    static void Submit(const std::filesystem::path& target, std::string text, Done done,
                       void (*reached)(AtomicWriteStep) = nullptr);

    // Waits until every write asked so far is done.
    static void Flush();
};

}  // namespace engine
