#pragma once

// For tests only: watch a save step by step, e.g. to kill a process at a chosen point of it.

#include <string>
#include <vector>

#include "engine/platform/atomic_file.hpp"

namespace engine::prefs_testing {

using SaveStep = AtomicWriteStep;

using SaveStepHook = void (*)(SaveStep step);

// Called at each step of every save until reset with nullptr. A plain function so it stays
// usable in a forked child.
void SetSaveStepHook(SaveStepHook hook);

// Reads the text of a store file as Open does, without a file: false (with the reason) when it
// is no store at all; entries it would leave out are described in `dropped`. For fuzzing.
bool ParseStoreText(const std::string& text, std::string& error,
                    std::vector<std::string>& dropped);

}  // namespace engine::prefs_testing
