/*
 * Brings the whole game up inside the calling process and takes it down again. The constructor
 * installs the backend, opens the preferences, seeds the random numbers, picks the start level and
 * loads the first scene; Step then moves the engine on one frame at a time. Most of this is state
 * shared by the process, so only one game can run at a time and Stop has to undo the setup.
 */
#include "game/replay/headless_game.hpp"

#include <fstream>

#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/backend.hpp"
#include "game/play/game_play_manager.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/world/const.hpp"
#include "game/world/map_config.hpp"
#include "game/world/write_handler.hpp"
#include "scenes/scenes.hpp"
#include "services/ads_manager.hpp"
#include "services/desktop/desktop_ad_service.hpp"

HeadlessGame::HeadlessGame(const Options& options) {
    engine::Engine::Shutdown();
    if (options.window) {
        auto backend = engine::MakeSdlBackend();
        engine::WindowConfig window;
        window.acceptInput = false;  // the recording plays; the player watches
        // Leaves _running false, which also makes the later Stop from the destructor do nothing.
        if (!backend->Init(window)) return;
        engine::Backend::Install(std::move(backend));
        engine::AudioBackend::Install(engine::MakeSdlAudio());
    } else {
        engine::Backend::Install(engine::MakeNullBackend());
        engine::Backend::current()->Init({"headless", 1080, 1920});
    }
    _window = options.window;
    engine::PlayerPrefs::Open(options.dataDir);
    if (options.player) {
        // Stored before a scene loads, so the scenes start from this record.
        engine::PlayerPrefs::SetString(Const::Player_Data, *options.player);
        engine::PlayerPrefs::Save();
    }
    // Seeded ahead of the first scene, so that random draws made while it loads follow the seed
    // too.
    engine::Random::Seed(options.seed);
    // RunReplay ends on this count, and one left over from an earlier game would end the next run
    // early.
    VelPlugins::ResultPopupBase::ResetCount();
    if (options.trace) {
        if (options.traceSink) {
            Trace::Enable(options.traceSink, false);
        } else {
            Trace::Enable();
        }
    }
    if (options.record) {
        const std::filesystem::path root = options.dataDir / "assets";
        const std::filesystem::path file = root / (MapConfigResourceName(options.level) + ".txt");
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream(file, std::ios::binary) << WriteHandler().Encrypt(options.record->ToString());
        // Kept so that Stop can put them back. The new folder goes in front, so the given record
        // hides the shipped level of the same name while other assets are still found in the old
        // roots.
        _shippedRoots = engine::Resources::roots();
        std::vector<std::filesystem::path> roots{root};
        roots.insert(roots.end(), _shippedRoots->begin(), _shippedRoots->end());
        engine::Resources::SetRoots(roots);
    }
    if (options.firstRun || options.home) {
        GameLaunch::startLevel.reset();
    } else {
        GameLaunch::startLevel = options.level;
    }
    AdsManager::UseService(options.ads ? std::make_shared<DesktopAdService>(DesktopAdSettings{})
                                       : nullptr);
    RegisterScenes();
    engine::SceneManager::LoadScene(options.home ? std::string(Const::HomeScene) : FirstScene());
    // Carries out the load now, so the first scene is there before the first Step.
    engine::SceneManager::ApplyPendingLoad();
    _running = true;
}

HeadlessGame::~HeadlessGame() {
    Stop();
}

void HeadlessGame::Step(double frameTime) {
    engine::Engine::Step(frameTime);
}

// Looks before each step and once more after the last, so a level already being played costs no
// step.
bool HeadlessGame::StepUntilPlaying(int maxFrames, double frameTime) {
    for (int i = 0; i < maxFrames; ++i) {
        if (GamePlayManager* gm = level(); gm && gm->gameStatus == GameStatus::Playing) return true;
        Step(frameTime);
    }
    GamePlayManager* gm = level();
    return gm && gm->gameStatus == GameStatus::Playing;
}

int HeadlessGame::BusiestLevel() {
    int best = 0;
    size_t most = 0;
    const int levels = engine::Resources::CountText("MapConfig");
    for (int n = 0; n < levels; ++n) {
        auto text = engine::Resources::LoadText(MapConfigResourceName(n));
        if (!text) continue;
        auto record = DecryptMapConfig(*text);
        // Strictly more is needed, so on a tie the lowest level number stays. Levels that cannot
        // be read are passed over, and 0 is the answer when none has an entry.
        if (record && record->spawnSecurityConfigs.size() > most) {
            most = record->spawnSecurityConfigs.size();
            best = n;
        }
    }
    return best;
}

GamePlayManager* HeadlessGame::level() const {
    return GamePlayManager::Instance();
}

void HeadlessGame::Stop() {
    // Lets Stop run twice, as when RunReplay calls it and the destructor follows.
    if (!_running) return;
    _running = false;
    Trace::Disable();
    engine::Engine::Shutdown();
    if (_window) engine::AudioBackend::Install(nullptr);
    engine::Backend::Uninstall();
    GameLaunch::startLevel.reset();
    AdsManager::UseService(nullptr);
    engine::PlayerPrefs::Close();
    if (_shippedRoots) engine::Resources::SetRoots(*_shippedRoots);
    _shippedRoots.reset();
}
