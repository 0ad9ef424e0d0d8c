#pragma once

// For tests only: watch a save step by step, e.g. to kill a process at a chosen point of it.

#include "engine/platform/atomic_file.hpp"

namespace engine::prefs_testing {

using SaveStep = AtomicWriteStep;

using SaveStepHook = void (*)(SaveStep step);

// Called at each step of every save until reset with nullptr. A plain function so it stays
// usable in a forked child.
void SetSaveStepHook(SaveStepHook hook);

}  // namespace engine::prefs_testing
