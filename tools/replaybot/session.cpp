/*
 * Drives one headless game frame by frame: input goes through the engine's global queue, and the
 * level is read back through the GamePlayManager singleton.
 */
#include "session.hpp"

#include <cstdlib>

#include "engine/input/input.hpp"
#include "game/play/game_play_manager.hpp"

namespace {

std::filesystem::path FreshFolder() {
    auto base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "nightshift-replaybot-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string. On failure
    // the path is empty.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

GameSession::GameSession(const Replay& setup)
    : _dataDir(FreshFolder()), _frameTime(setup.frameTime) {
    _game = std::make_unique<HeadlessGame>(
        HeadlessGame::Options{_dataDir, setup.level, setup.seed, setup.player, true, false, false, {}});
}

GameSession::~GameSession() {
    // The game is destroyed before its folder is deleted, and the error code keeps a failed
    // removal from throwing out of the destructor.
    _game.reset();
    std::error_code ec;
    if (!_dataDir.empty()) std::filesystem::remove_all(_dataDir, ec);
}

void GameSession::Step(const std::vector<ReplayEvent>& inputs) {
    for (const ReplayEvent& e : inputs) {
        if (auto input = ToInputEvent(e)) engine::Input::Queue(*input);
    }
    _game->Step(_frameTime);
    ++_frame;
}

GamePlayManager* GameSession::manager() {
    return GamePlayManager::Instance();
}

Hero* GameSession::hero() {
    GamePlayManager* gm = manager();
    return gm ? gm->mainHero : nullptr;
}

bool GameSession::playing() {
    GamePlayManager* gm = manager();
    return gm && gm->gameStatus == GameStatus::Playing;
}
