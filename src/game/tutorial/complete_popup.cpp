/*
 * An absent preference reads as 0, which means not completed.
 */
#include "game/tutorial/complete_popup.hpp"

#include "engine/prefs/player_prefs.hpp"
#include "game/world/const.hpp"

bool TutorialCompleted() {
    return engine::PlayerPrefs::GetInt(Const::Tutorials, 0) == 1;
}
