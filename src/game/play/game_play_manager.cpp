/*
 * Runs one play of a level from loading to its result. Start launches a routine that waits for the
 * player data and then sets two more going side by side: one reads, deciphers and parses the level
 * file and builds the map and hero, the other waits for Playing and counts the seconds down. State
 * changes go through SetGameStatus. EndLevel gives onEndLevel the first say, then records a win or
 * chooses between the save-me and lose popups; RevineHero leads from a loss back to Playing.
 */
#include "game/play/game_play_manager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "common/trace.hpp"
#include "common/wait_for_cache.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "game/hero/hero.hpp"
#include "game/play/ghost_path.hpp"
#include "game/progress/level_stats.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/const.hpp"
#include "game/world/map_plan.hpp"
#include "game/world/store_house.hpp"
#include "game/world/write_handler.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "services/sound_manager.hpp"
#include "ui/popups/level_flow.hpp"
#include "ui/popups/result_popups.hpp"
#include "ui/popups/save_me_popup.hpp"
#include "ui/screens/game_play_ui_manager.hpp"

// There is no default case: a value outside the enum drops out of the switch and gives "?", so the
// trace still gets a text.
const char* GameStatusName(GameStatus status) {
    switch (status) {
        case GameStatus::Prepair:
            return "Prepair";
        case GameStatus::Playing:
            return "Playing";
        case GameStatus::Win:
            return "Win";
        case GameStatus::Lose:
            return "Lose";
        case GameStatus::Stop:
            return "Stop";
        case GameStatus::StopBySkill:
            return "StopBySkill";
    }
    return "?";
}

const char* SkillName(Skill skill) {
    switch (skill) {
        case Skill::none:
            return "none";
        case Skill::hammer:
            return "hammer";
        case Skill::burn:
            return "burn";
    }
    return "?";
}

GamePlayManager::~GamePlayManager() {
    // Only the registered controller clears the pointer; a second one going away leaves the first
    // in place.
    if (_instance == this) _instance = nullptr;
}

void GamePlayManager::Awake() {
    // The first controller awake keeps the place until it is destroyed; a later one does not take
    // it over.
    if (!_instance) _instance = this;
}

void GamePlayManager::Start() {
    StartRoutine(StartRoutine_());
}

void GamePlayManager::SetGameStatus(GameStatus status) {
    gameStatus = status;
    // Only the first entry into Playing sets the start, since -1 marks "not yet". Coming back from
    // a skill or a revival keeps it: first Playing at 12.5, revived at 40, won at 60 gives a time
    // of 47.5.
    if (status == GameStatus::Playing && playStartTime < 0.0) playStartTime = engine::Time::time();
    if (Trace::enabled()) Trace::Emit("status", {{"status", GameStatusName(status)}});
}

engine::Routine GamePlayManager::StartRoutine_() {
    SetGameStatus(GameStatus::Prepair);
    // LoadMapConfig dereferences the player data without a check, so it must not start before this
    // wait is over.
    co_await engine::WaitUntil([] { return PlayerData::Instance != nullptr; });
    StartRoutine(LoadMapConfig());
    StartRoutine(TimeInGame());
    if (AdsManager::_this()) AdsManager::_this()->ToggleBanner(false);
}

engine::Routine GamePlayManager::LoadMapConfig() {
    const int n = PlayerData::Instance->MapPlay.level;
    lastPlayedLevel = n;
    const bool ownWarehouse = !levelResource.empty();
    if (!ownWarehouse && AnalyticsManager::Instance())
        AnalyticsManager::Instance()->SendUserPlay(n);
    std::string name = ownWarehouse ? levelResource : MapConfigResourceName(n);
    auto request = engine::Resources::LoadTextAsync(name);
    // The lambda holds a plain pointer; `request` lives in the routine's own frame and keeps the
    // load alive across the wait.
    auto* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isSettled(); });
    // Settled covers failure too, so the failure test has to come before asset() is read.
    if (request->failed()) {
        ReportLoadError("level " + std::to_string(n) + " has no level file " + name);
        co_return;
    }
    const std::string& stored = request->asset();
    // The whole texts are for a developer chasing a level that will not load.
    spdlog::debug("level {} file: {}", n, stored);
    WriteHandler handler;
    Result<std::string> json = handler.Decrypt(stored);
    if (!json) {
        ReportLoadError("level " + std::to_string(n) + " does not decipher: " + json.Error());
        co_return;
    }
    spdlog::debug("level {} record: {}", n, *json);
    Result<MapConfig> parsed = ParseMapConfig(*json);
    if (!parsed) {
        ReportLoadError("level " + std::to_string(n) + " does not parse: " + parsed.Error());
        co_return;
    }
    mapConfig = std::move(parsed).Value();
    // In the window the level's pictures are decoded on worker threads and readied for drawing
    // while frames go on, and the level is built once all of them are in memory: building it
    // then decodes and uploads nothing. Headless runs load each when it is asked for, in the
    // frame they always did.
    if (engine::Resources::backgroundLoading()) {
        UseMapPlanPictures();
        using PictureLoad = engine::ResourceRequest<std::shared_ptr<const engine::Picture>>;
        std::vector<std::shared_ptr<PictureLoad>> loads;
        for (const std::string& picture : StoreHouse::LevelPictures(mapConfig)) {
            loads.push_back(engine::Resources::LoadPictureAsync(picture));
        }
        // `loads` is complete by now and stays in the routine's frame, so the pointer holds
        // through the wait. Failed loads count as settled and do not block the level, and an empty
        // list passes at once.
        const auto* waiting = &loads;
        co_await engine::WaitUntil([waiting] {
            return std::all_of(waiting->begin(), waiting->end(),
                               [](const auto& load) { return load->isSettled(); });
        });
    }
    if (storeHouse) storeHouse->Generate(mapConfig);
    // The dots hang under the map, so this comes after Generate.
    if (auto* ghost = GetComponent<GhostPath>()) ghost->ShowIfGranted(n);
    engine::GameObject* heroObject = engine::Templates::Instantiate(Const::ResourcePathPlayer);
    if (heroObject) {
        mainHero = heroObject->GetComponent<Hero>();
        // The parent is set before the place, because heroStartPos is a position within the map.
        if (storeHouse) heroObject->transform().SetParent(&storeHouse->transform(), true);
        heroObject->transform().SetLocalPosition(
            {mapConfig.heroStartPos.x, mapConfig.heroStartPos.y, 0.0f});
    }
    // Each load gives the play one fresh chance at the save-me popup; EndLevel counts it as used.
    heroRevineRequestTime = 0;
}

void GamePlayManager::ReportLoadError(std::string error) {
    // Must be read before the new text is stored. A later error replaces the kept text and is
    // logged and traced, but opens no second warning.
    const bool first = !_loadError;
    _loadError = std::move(error);
    spdlog::error("{}", *_loadError);
    if (Trace::enabled()) Trace::Emit("level_error", {{"error", *_loadError}});
    // One warning, whatever else fails after the first error.
    if (!first) return;
    if (auto* warning = VelPlugins::PopupWarning::Instance()) {
        warning->ShowWithWayHome("This level could not be loaded.");
    }
}

engine::Routine GamePlayManager::TimeInGame() {
    timeInGame = 240;
    // This routine starts along with the loading, so the clock stays at its full 240 until play
    // really begins.
    co_await engine::WaitUntil([this] { return gameStatus == GameStatus::Playing; });
    while (gameStatus == GameStatus::Playing) {
        // Tested before the display, so 0 is never shown: 240 stands for the first second, 1 for
        // the last, and the next pass loses the level.
        if (timeInGame < 1) {
            EndLevel(GameStatus::Lose);
            co_return;
        }
        if (playUIManager) playUIManager->ShowTime(timeInGame);
        co_await WaitForCache::Instance().Wait(1.0f);
        timeInGame -= 1;
    }
}

// Ends the play with Win or, for any other status, as a loss. The banner, state, music and trace
// are dealt with first, so they happen even when onEndLevel takes over the rest. A win is noted in
// the statistics here; a loss is left to NoteLoss, since save-me may still undo it.
void GamePlayManager::EndLevel(GameStatus status) {
    if (AdsManager::_this()) AdsManager::_this()->ToggleBanner(true);
    SetGameStatus(status);
    if (SoundManager::instance) SoundManager::instance->StopMusic();
    PlayerData* player = PlayerData::Instance ? &*PlayerData::Instance : nullptr;
    const int n = player ? player->MapPlay.level : 0;
    if (Trace::enabled())
        Trace::Emit("end_level", {{"status", GameStatusName(status)}, {"level", n}});
    if (onEndLevel && onEndLevel(status)) return;
    if (status == GameStatus::Win) {
        NoteLevelEnd(n, true, engine::Time::time() - playStartTime);
        if (AnalyticsManager::Instance()) AnalyticsManager::Instance()->SendUserWin(n);
        // The level is added to the player's list only if CheckMapEarlyPass answers false, with 0
        // coins when there is no hero. The save below follows either way.
        if (player && !player->CheckMapEarlyPass(n)) {
            player->playerMap.emplace_back(n, mainHero ? mainHero->coinTakeCurrentLevel : 0);
            if (AnalyticsManager::Instance()) AnalyticsManager::Instance()->SendUserProperty();
        }
        if (player) player->Save();
        // The last level has no next one: the completion popup, and the level stays chosen.
        if (LevelFlow::IsLastLevel(n)) {
            if (auto* popup = VelPlugins::CompletePopup::Instance()) popup->ShowAllLevelsWon();
        } else if (auto* popup = VelPlugins::WinPopup::Instance()) {
            popup->Show();
        }
        return;
    }
    if (AnalyticsManager::Instance()) AnalyticsManager::Instance()->SendUserLose(n);
    // Save-me needs an unused chance, level 2 or higher and a video ready. On level 1 a loss goes
    // straight to the lose popup; on level 5 with a video the first loss offers save-me and the
    // second, with the counter at 1, does not.
    if (heroRevineRequestTime == 0 && n >= 2 && AdsManager::_this() &&
        AdsManager::_this()->IsVideoRewardedAvailble()) {
        heroRevineRequestTime += 1;
        if (auto* popup = VelPlugins::SaveMePopup::Instance()) popup->Show();
    } else if (auto* popup = VelPlugins::LosePopup::Instance()) {
        popup->Show();
    }
}

void GamePlayManager::NoteLoss() {
    // Without player data the flag stays unset, so a later call can still count the loss.
    if (_lossNoted || !PlayerData::Instance) return;
    _lossNoted = true;
    NoteLevelEnd(PlayerData::Instance->MapPlay.level, false, 0.0);
}

// Puts the hero back at the start and resumes the same play. heroRevineRequestTime is left as it
// is, so the next loss cannot offer save-me again.
void GamePlayManager::RevineHero() {
    if (!mainHero) return;
    mainHero->SetHeroToIdleAnim();
    mainHero->transform().SetLocalPosition(
        {mapConfig.heroStartPos.x, mapConfig.heroStartPos.y, 0.0f});
    mainHero->RevineHero();
    SetGameStatus(GameStatus::Playing);
    if (AdsManager::_this()) AdsManager::_this()->ToggleBanner(false);
}
