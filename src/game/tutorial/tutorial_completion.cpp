/*
 * Only a stored 1 counts as completed; a missing key reads 0.
 */
#include "game/tutorial/tutorial_completion.hpp"

#include "engine/prefs/player_prefs.hpp"
#include "game/world/const.hpp"

bool TutorialCompleted() {
    return engine::PlayerPrefs::GetInt(Const::Tutorials, 0) == 1;
}
