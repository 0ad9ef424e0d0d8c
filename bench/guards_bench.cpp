// Costs of the dangers and the skills: one frame of a level with twenty guards, ninjas and fans
// moving, and one aiming frame with the pointer held over a floor of forty targets (none in
// reach, so every one is tried).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_folder.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/store_house.hpp"

namespace {

HeadlessGame::Options Options(MapConfig record) {
    engine::InitQuietLog();
    HeadlessGame::Options o;
    o.dataDir = BenchFolder("nightshift-bench-guards");
    o.trace = false;
    o.record = std::move(record);
    return o;
}

MapConfig Floor() {
    MapConfig config;
    config.spriteMap = "Maps/level0";
    config.heroStartPos = {0.0f, -7.0f};
    config.spawnCoinConfigs.emplace_back(CoinType::coin1, "coin", Vector2{3.5f, 7.0f});
    config.keyPos = {-3.5f, 7.0f};
    return config;
}

// Seven walking guards, six ninjas and seven fans (rolling, standing and one-blade).
MapConfig TwentyDangers() {
    MapConfig config = Floor();
    auto& list = config.spawnSecurityConfigs;
    for (int i = 0; i < 7; ++i) {
        const float y = -4.0f + static_cast<float>(i) * 1.6f;
        list.emplace_back(SecurityType::Red, "guard" + std::to_string(i), 1.5f,
                          std::vector<Vector2>{{3.0f, y}, {-3.0f, y}}, Vector2{-3.0f, y},
                          std::vector<std::string>{});
    }
    for (int i = 0; i < 6; ++i) {
        const float y = -3.2f + static_cast<float>(i) * 1.6f;
        list.emplace_back(SecurityType::Ninja, "ninja" + std::to_string(i), 2.0f,
                          std::vector<Vector2>{{-3.0f, y}, {3.0f, y}, {3.0f, y}, {-3.0f, y}},
                          Vector2{}, std::vector<std::string>{"0.5"});
    }
    const SecurityType fans[] = {SecurityType::CanhQuatCong, SecurityType::CanhQuatThang,
                                 SecurityType::Quat1Canh};
    for (int i = 0; i < 7; ++i) {
        const SecurityType type = fans[i % 3];
        const float x = -3.0f + static_cast<float>(i);
        std::vector<Vector2> route;
        if (type == SecurityType::CanhQuatCong) route = {{x, 6.5f}, {x, 4.5f}};
        std::vector<std::string> params = type == SecurityType::Quat1Canh
                                              ? std::vector<std::string>{"150", "1"}
                                              : std::vector<std::string>{"1", "120"};
        list.emplace_back(type, "fan" + std::to_string(i), 1.0f, route, Vector2{x, 5.5f}, params);
    }
    return config;
}

void BM_TwentyDangersFrame(benchmark::State& state) {
    HeadlessGame game(Options(TwentyDangers()));
    if (!game.StepUntilPlaying()) {
        state.SkipWithError("level did not start");
        return;
    }
    GamePlayManager* gm = game.level();
    // Untouchable, so nothing ends the level while it is measured.
    gm->mainHero->GetComponent<engine::Collider>()->SetEnabled(false);
    for (int i = 0; i < 120; ++i) game.Step();
    for (auto _ : state) {
        if (gm->timeInGame < 30) gm->timeInGame = 240;
        game.Step();
    }
    if (gm->gameStatus != GameStatus::Playing) state.SkipWithError("the level stopped");
    state.counters["dangers"] =
        static_cast<double>(gm->storeHouse->secuMonster.size() + gm->storeHouse->secuFan.size());
}
BENCHMARK(BM_TwentyDangersFrame);

// Forty standing guards on a grid; the burn aimed with the pointer held between them.
void BM_AimingFrame(benchmark::State& state) {
    MapConfig config = Floor();
    for (int i = 0; i < 40; ++i) {
        const Vector2 at{-3.5f + static_cast<float>(i % 8),
                         0.5f + static_cast<float>(i / 8) * 1.5f};
        config.spawnSecurityConfigs.emplace_back(SecurityType::Red, "guard" + std::to_string(i),
                                                 0.0f, std::vector<Vector2>{}, at,
                                                 std::vector<std::string>{});
    }
    HeadlessGame game(Options(config));
    if (!game.StepUntilPlaying()) {
        state.SkipWithError("level did not start");
        return;
    }
    GamePlayManager* gm = game.level();
    gm->UsedSkillBurn();
    // Held low on the field, above the aiming line, more than the reach from every guard.
    engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown,
                                engine::Camera::main()->WorldToScreenPoint({0.0f, -1.05f, 0.0f}));
    for (int i = 0; i < 60; ++i) game.Step();
    for (auto _ : state) game.Step();
    if (gm->skillCurrent != Skill::burn) state.SkipWithError("a target was struck");
    state.counters["targets"] = static_cast<double>(gm->storeHouse->secuMonster.size());
}
BENCHMARK(BM_AimingFrame);

}  // namespace
