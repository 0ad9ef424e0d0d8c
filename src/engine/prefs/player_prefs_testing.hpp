#pragma once

// For tests only: watch a save step by step, e.g. to kill a process at a chosen point of it.

namespace engine::prefs_testing {

enum class SaveStep {
    TempOpened,   // the temporary file exists and is empty
    TempWritten,  // the whole text is in the temporary file, not yet synced
    TempSynced,   // the temporary file is on disk
    Renamed,      // the temporary file has replaced prefs.json; the folder is not yet synced
};

using SaveStepHook = void (*)(SaveStep step);

// Called at each step of every save until reset with nullptr. A plain function so it stays
// usable in a forked child.
void SetSaveStepHook(SaveStepHook hook);

}  // namespace engine::prefs_testing
