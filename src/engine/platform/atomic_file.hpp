#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The steps of a crash-safe file replacement, in order.
enum class AtomicWriteStep {
    TempOpened,   // the temporary file exists and is empty
    TempWritten,  // the whole text is in the temporary file, not yet synced
    TempSynced,   // the temporary file is on disk
    Renamed,      // the temporary file has replaced the target; the folder is not yet synced
};

// Replaces `target` with `text` so that, whenever the process stops, the file holds either the
// old or the new text: a temporary file beside it (target + ".tmp") is written, synced and
// renamed over it, then the folder is synced. False with a reason in `error` when the new text
// could not be put in place (the old file is then untouched). `reached`, when given, is told
// of each step (tests kill a process at a chosen one).
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view text,
                           std::string& error, void (*reached)(AtomicWriteStep) = nullptr);

// The temporary file ReplaceFileAtomically uses for `target`.
std::filesystem::path AtomicTempPath(const std::filesystem::path& target);

}  // namespace engine
