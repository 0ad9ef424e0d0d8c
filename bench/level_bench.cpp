// Costs of level play: one frame of the busiest shipped level, one movement test, a whole level
// load (decipher, parse, build), and drawing a map's picture from its plan.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "bench_folder.hpp"
#include "busiest_walk.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/map_config.hpp"
#include "game/world/map_plan.hpp"
#include "game/world/store_house.hpp"
#include "game/world/write_handler.hpp"

namespace {

HeadlessGame::Options Options(int level) {
    engine::InitQuietLog();
    HeadlessGame::Options o;
    o.dataDir = BenchFolder("nightshift-bench");
    o.level = level;
    o.trace = false;
    return o;
}

// One frame of the busiest level as it plays: guards and fans on their routes, the hero walking
// with its collider on (so coins and guards are looked at), the clock counting down (wound back
// before it runs out, so long runs stay in play).
void BM_BusiestLevelFrame(benchmark::State& state) {
    HeadlessGame game(Options(HeadlessGame::BusiestLevel()));
    if (!game.StepUntilPlaying()) {
        state.SkipWithError("level did not start");
        return;
    }
    GamePlayManager* gm = game.level();
    state.counters["guards_and_fans"] =
        static_cast<double>(gm->storeHouse->secuMonster.size() + gm->storeHouse->secuFan.size());
    BusiestWalk walk{game, gm};
    walk.Start();
    for (auto _ : state) walk.Frame();
    if (gm->gameStatus != GameStatus::Playing)
        state.SkipWithError("the level ended while measured");
    state.counters["colliders"] = static_cast<double>(engine::Physics::enabledColliderCount());
    state.counters["components_walked"] =
        static_cast<double>(engine::Scene::Get().componentCount());
    state.counters["objects"] = static_cast<double>(engine::Scene::Get().objects().size());
    state.counters["hero_collider"] =
        gm->mainHero->GetComponent<engine::Collider>()->isActiveAndEnabled();
}
BENCHMARK(BM_BusiestLevelFrame);

void BM_IsMoveAvailble(benchmark::State& state) {
    HeadlessGame game(Options(0));
    if (!game.StepUntilPlaying()) {
        state.SkipWithError("level did not start");
        return;
    }
    GamePlayManager* gm = game.level();
    const auto& probes = gm->mainHero->movePointAvailble.gobRights;
    engine::Vec3 p = gm->mainHero->transform().localPosition();
    bool free = true;
    for (auto _ : state) {
        free = gm->storeHouse->IsMoveAvailble(probes, {p.x, p.y});
        benchmark::DoNotOptimize(free);
    }
}
BENCHMARK(BM_IsMoveAvailble);

// From the level scene's start to play: the file read, deciphered and parsed, the warehouse
// built, the picture loaded (pictures stay cached after the first load, as in the game).
void BM_LevelLoad(benchmark::State& state) {
    const int level = HeadlessGame::BusiestLevel();
    for (auto _ : state) {
        HeadlessGame game(Options(level));
        if (!game.StepUntilPlaying()) state.SkipWithError("level did not start");
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// What a level start adds on top of the load above, where the picture is already in memory
// (on the desktop it runs beside the frames, on the web it holds the frame up).
void BM_MapPictureFromPlan(benchmark::State& state) {
    const auto text = engine::Resources::LoadText("Maps/level0.plan");
    const auto plan = text ? ParseMapPlan(*text) : Result<MapPlan>::Fail("no Maps/level0.plan");
    if (!plan) {
        state.SkipWithError(plan.Error().c_str());
        return;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (auto _ : state) {
        PaintMapPicture(*plan, rgba.data(), 4);
        benchmark::DoNotOptimize(rgba.data());
    }
}
BENCHMARK(BM_MapPictureFromPlan)->Unit(benchmark::kMillisecond);

void BM_DecipherAndParse(benchmark::State& state) {
    auto text = engine::Resources::LoadText(MapConfigResourceName(HeadlessGame::BusiestLevel()));
    for (auto _ : state) {
        auto record = DecryptMapConfig(*text);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_DecipherAndParse)->Unit(benchmark::kMicrosecond);

}  // namespace
