#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/backend.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "ui/popups/result_popups.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "game/world/map_config.hpp"
#include "game/world/store_house.hpp"
#include "game/world/write_handler.hpp"
#include "scenes/scenes.hpp"
#include "services/analytics_manager.hpp"
#include "services/attribution_manager.hpp"
#include "services/services_config.hpp"

// The real game, headless, stepped frame by frame with a fixed frame time: a preference store
// and the services' files in a folder of the test's own, the null backend, a running trace and
// every scene registered. StartLevel goes through "Home" into "GamePlay" as a player's run does
// and returns once the level is in Playing.
//
// A test may play a level of its own: StartCustomLevel writes the record, enciphered, as the
// level file of the given level number into an asset folder searched before the shipped ones.
// Its map picture defaults to the shipped first level's (a wall ring round a floor with a few
// shelves); UsePicture swaps in a hand-made floor plan once play has started.
class LevelTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    // The shipped picture of the first level: 900 x 1600, walls only on its outer ring (half a
    // unit wide) and on a few shelves and crates.
    static constexpr const char* kOpenPicture = "Maps/level0";

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "level_" + std::string(info->test_suite_name()) + "_" + info->name() +
                           "_" + std::to_string(getpid());
        // Parameterised tests have "/" in their names: keep the folder one level deep.
        std::replace(name.begin(), name.end(), '/', '_');
        folder = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(folder);
        // Level loading logs the whole level file; keep the test output to what went wrong.
        _logLevel = spdlog::get_level();
        spdlog::set_level(spdlog::level::warn);
        _shippedRoots = engine::Resources::roots();

        engine::Engine::Shutdown();
        engine::Backend::Install(engine::MakeNullBackend());
        engine::Backend::current()->Init({"test", 1080, 1920});
        engine::PlayerPrefs::Close();
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder / "data"));
        SetServicesDataFolder(folder / "data");
        ServicesConfig::SetCurrent({});
        AnalyticsManager::UseService(nullptr);
        AttributionManager::UseService(nullptr);
        PlayerData::Instance.reset();
        VelPlugins::ResultPopupBase::ResetCount();
        engine::Random::Seed(1);
        Trace::Enable();
        RegisterScenes();
    }

    void TearDown() override {
        Trace::Disable();
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
        GameLaunch::startLevel.reset();
        PlayerData::Instance.reset();
        VelPlugins::ResultPopupBase::ResetCount();
        engine::PlayerPrefs::Close();
        engine::Resources::SetRoots(_shippedRoots);
        ServicesConfig::Reset();
        SetServicesDataFolder({});
        std::filesystem::remove_all(folder);
        spdlog::set_level(_logLevel);
    }

    // Stores `record` as the player record on disk, as an earlier run would have left it.
    static void StorePlayerRecord(const PlayerData& record) {
        engine::PlayerPrefs::SetString(Const::Player_Data, record.ToJsonText());
        engine::PlayerPrefs::Save();
    }

    // Runs the game from "Home" into level `level` (zero-based) and steps until play starts.
    void StartLevel(int level) {
        LoadHome(level);
        const bool playing = StepUntil([] { return Status() == GameStatus::Playing; }, 5.0);
        ASSERT_TRUE(playing) << "level " << level << " never reached Playing";
        ASSERT_NE(hero(), nullptr);
        ASSERT_NE(map(), nullptr);
    }

    // Loads "Home" set to go on to level `level`, without stepping.
    static void LoadHome(int level) {
        GameLaunch::startLevel = level;
        engine::SceneManager::LoadScene(FirstScene());
        engine::SceneManager::ApplyPendingLoad();
    }

    // Plays `config` as level number `level`.
    void StartCustomLevel(const MapConfig& config, int level = 0) {
        WriteLevelFile(config, level);
        StartLevel(level);
    }

    // Writes `config` as the level file of level `level` into the test's asset folder.
    void WriteLevelFile(const MapConfig& config, int level) {
        WriteLevelText(WriteHandler().Encrypt(config.ToString()), level);
    }
    // Writes `text` as it stands as the level file of level `level`.
    void WriteLevelText(const std::string& text, int level) {
        const std::filesystem::path root = folder / "assets";
        const std::string name = MapConfigResourceName(level);
        const std::filesystem::path file = root / (name + ".txt");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        std::vector<std::filesystem::path> roots{root};
        roots.insert(roots.end(), _shippedRoots.begin(), _shippedRoots.end());
        engine::Resources::SetRoots(roots);
    }

    // A level on the open picture with the hero at `heroStart`, coins at `coins` and the key at
    // `keyPos`; guards and fans are added by the test.
    static MapConfig OpenLevel(Vector2 heroStart, std::vector<Vector2> coins, Vector2 keyPos) {
        MapConfig config;
        config.spriteMap = kOpenPicture;
        config.heroStartPos = heroStart;
        for (size_t i = 0; i < coins.size(); ++i) {
            config.spawnCoinConfigs.emplace_back(CoinType::coin1, "coin" + std::to_string(i),
                                                 coins[i]);
        }
        config.keyPos = keyPos;
        return config;
    }
    // A walking guard standing still at `at`.
    static SpawnSecurityConfig StandingGuard(Vector2 at, std::string name = "guard") {
        return SpawnSecurityConfig(SecurityType::Red, std::move(name), 0.0f, {}, at, {});
    }

    // Replaces the floor plan the movement test reads (and the picture drawn) from now on.
    void UsePicture(std::shared_ptr<const engine::Picture> picture) {
        map()->tture = picture;
        if (map()->sprStoreHouse) map()->sprStoreHouse->sprite = picture;
    }

    // A 900 x 1600 floor plan in the map frame (100 pixels a unit, centred on the map's origin):
    // black where `wall(x, y)` holds for the pixel's centre, grey floor elsewhere.
    static std::shared_ptr<engine::Picture> PlanPicture(
        const std::function<bool(float x, float y)>& wall) {
        constexpr int kWidth = 900;
        constexpr int kHeight = 1600;
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int rowTopDown = 0; rowTopDown < kHeight; ++rowTopDown) {
            const float y =
                (static_cast<float>(kHeight - 1 - rowTopDown - kHeight / 2) + 0.5f) / 100.0f;
            for (int column = 0; column < kWidth; ++column) {
                const float x = (static_cast<float>(column - kWidth / 2) + 0.5f) / 100.0f;
                const uint8_t v = wall(x, y) ? 0 : 128;
                const size_t i = (static_cast<size_t>(rowTopDown) * kWidth + column) * 4;
                rgba[i] = rgba[i + 1] = rgba[i + 2] = v;
                rgba[i + 3] = 255;
            }
        }
        return std::make_shared<engine::Picture>(kWidth, kHeight, std::move(rgba));
    }

    static GamePlayManager* gm() { return GamePlayManager::Instance(); }
    static GameStatus Status() { return gm() ? gm()->gameStatus : static_cast<GameStatus>(-1); }
    static Hero* hero() { return gm() ? gm()->mainHero : nullptr; }
    static StoreHouse* map() { return gm() ? gm()->storeHouse : nullptr; }
    static PlayerData& player() { return *PlayerData::Instance; }

    // Input as a player gives it: the key goes down (or up) before the next frame.
    static void Press(engine::Key key) { engine::Input::QueueKey(key, true); }
    static void Release(engine::Key key) { engine::Input::QueueKey(key, false); }

    // Puts the hero at `mapPos`, relative to the map.
    static void Teleport(Vector2 mapPos) {
        hero()->transform().SetLocalPosition({mapPos.x, mapPos.y, 0.0f});
    }
    static engine::Vec2 HeroPos() {
        engine::Vec3 p = hero()->transform().localPosition();
        return {p.x, p.y};
    }

    static void Step(int frames = 1, double frameTime = kFrame) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(frameTime);
    }
    // Steps `seconds` of real time.
    static void StepSeconds(double seconds, double frameTime = kFrame) {
        Step(static_cast<int>(seconds / frameTime + 0.5), frameTime);
    }
    // Steps until `done` holds (checked after each frame), at most `maxSeconds` of real time.
    static bool StepUntil(const std::function<bool()>& done, double maxSeconds,
                          double frameTime = kFrame) {
        const int cap = static_cast<int>(maxSeconds / frameTime + 0.5);
        for (int i = 0; i < cap; ++i) {
            if (done()) return true;
            engine::Engine::Step(frameTime);
        }
        return done();
    }

    // The coins the map placed (not its hidden template), in placing order.
    static std::vector<Coin*> Coins() {
        std::vector<Coin*> out;
        for (const auto& object : engine::Scene::Get().objects()) {
            Coin* coin = object->GetComponent<Coin>();
            // Beside the template, under the map (the capture popup's still view has its own).
            if (coin && object.get() != map()->coinType1 && map()->coinType1 &&
                object->transform().parent() == map()->coinType1->transform().parent()) {
                out.push_back(coin);
            }
        }
        return out;
    }
    static engine::GameObject* KeyObject() {
        for (const auto& object : engine::Scene::Get().objects()) {
            if (object->CompareTag(Const::keyTag) && !object->destroyRequested()) {
                return object.get();
            }
        }
        return nullptr;
    }
    // Live objects named `name`, active or not.
    static std::vector<engine::GameObject*> ObjectsNamed(std::string_view name) {
        std::vector<engine::GameObject*> out;
        for (const auto& object : engine::Scene::Get().objects()) {
            if (object->name() == name && !object->destroyRequested()) out.push_back(object.get());
        }
        return out;
    }

    // The seconds the HUD was given, in order.
    static std::vector<int> ClockShown() {
        std::vector<int> out;
        for (const auto& line : Trace::Find("clock")) out.push_back(line["seconds"].get<int>());
        return out;
    }
    static std::vector<std::string> PopupsOpened() {
        std::vector<std::string> out;
        for (const auto& line : Trace::Find("popup")) out.push_back(line["popup"]);
        return out;
    }

    std::filesystem::path folder;

protected:
    // The asset folders searched before the test changed them.
    const std::vector<std::filesystem::path>& shippedRoots() const { return _shippedRoots; }

private:
    std::vector<std::filesystem::path> _shippedRoots;
    spdlog::level::level_enum _logLevel = spdlog::level::info;
};
