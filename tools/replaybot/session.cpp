#include "session.hpp"

#include <cstdlib>

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/backend.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/play/result_popups.hpp"
#include "game/trace/trace.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"

namespace {

std::filesystem::path FreshFolder() {
    auto base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "nightshift-replaybot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

GameSession::GameSession(const Replay& setup) : _dataDir(FreshFolder()), _frameTime(setup.frameTime) {
    // The same steps, in the same order, as RunReplay: a replay written from this session must
    // meet the same world frame for frame.
    engine::Engine::Shutdown();
    engine::Backend::Install(engine::MakeNullBackend());
    engine::Backend::current()->Init({"replay", 1080, 1920});
    engine::PlayerPrefs::Open(_dataDir);
    if (setup.player) {
        engine::PlayerPrefs::SetString(Const::Player_Data, *setup.player);
        engine::PlayerPrefs::Save();
    }
    engine::Random::Seed(setup.seed);
    ResultPopups::Reset();
    Trace::Enable();
    GameLaunch::startLevel = setup.level;

    RegisterScenes();
    engine::SceneManager::LoadScene(FirstScene());
    engine::SceneManager::ApplyPendingLoad();
}

GameSession::~GameSession() {
    Trace::Disable();
    engine::Engine::Shutdown();
    GameLaunch::startLevel.reset();
    engine::PlayerPrefs::Close();
    std::error_code ec;
    if (!_dataDir.empty()) std::filesystem::remove_all(_dataDir, ec);
}

void GameSession::Step(const std::vector<ReplayEvent>& inputs) {
    for (const ReplayEvent& e : inputs) {
        if (auto input = ToInputEvent(e)) engine::Input::Queue(*input);
    }
    engine::Engine::Step(_frameTime);
    ++_frame;
}

GamePlayManager* GameSession::manager() { return GamePlayManager::Instance(); }

Hero* GameSession::hero() {
    GamePlayManager* gm = manager();
    return gm ? gm->mainHero : nullptr;
}

bool GameSession::playing() {
    GamePlayManager* gm = manager();
    return gm && gm->gameStatus == GameStatus::Playing;
}
