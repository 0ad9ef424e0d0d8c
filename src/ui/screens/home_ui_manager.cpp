#include "ui/screens/home_ui_manager.hpp"

#include <cstdint>

#include <spdlog/spdlog.h>

#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "game/progress/player_data.hpp"
#include "game/progress/player_extend.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"

void HomeUIManager::Awake() {
    _this = engine::Handle<HomeUIManager>(this);
}

void HomeUIManager::Start() {
    LoadPlayerData();
    StartRoutine(IePlay());
}

void HomeUIManager::LoadPlayerData() {
    PlayerData::LoadPlayerData();
    // The stocks count and save from the kept "Manager" object, in every scene.
    PlayerExtend::Ensure()->PlayerCalculatorTime();
}

engine::Routine HomeUIManager::IePlay() {
    co_await engine::WaitUntil([] { return PlayerData::Instance != nullptr; });
    PlayerData& player = *PlayerData::Instance;
    // The level list is still to come: play the level asked for, else the first one not won.
    player.MapPlay =
        GameLaunch::startLevel ? PlayerMap(*GameLaunch::startLevel, 0) : player.GetNextMap();
    // Every level won: play the last one again rather than wait for a level that is not there.
    // A stored level outside the shipped ones (a damaged or edited record) plays the nearest.
    const int levels = engine::Resources::CountText("MapConfig");
    if (levels > 0 && player.MapPlay.level >= levels) {
        if (player.MapPlay.level > levels) {
            spdlog::warn("Player record names level {}, past the last level ({}); playing level {}",
                         std::int64_t{player.MapPlay.level} + 1, levels, levels);
        }
        player.MapPlay = PlayerMap(levels - 1, 0);
    } else if (player.MapPlay.level < 0) {
        spdlog::warn("Player record names level {}, before the first; playing level 1",
                     std::int64_t{player.MapPlay.level} + 1);
        player.MapPlay = PlayerMap(0, 0);
    }
    engine::SceneManager::LoadScene(Const::GamePlayScene);
}
