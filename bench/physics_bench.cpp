// Cost of the physics phase: one Engine::Step at 60 frames a second with N trigger colliders
// (circles, boxes, fan blades) turning in place, and a hero circling through them, meeting one
// after another. A level holds a few dozen; the larger counts show the headroom.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/backend.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

class Counter : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    int enters = 0;
};

void BM_PhysicsFrame(benchmark::State& state) {
    engine::InitQuietLog();
    engine::Engine::Shutdown();
    engine::Backend::Install(engine::MakeNullBackend());
    engine::Backend::current()->Init({"bench", 1080, 1920});

    const int count = static_cast<int>(state.range(0));
    const float ring = 0.2f * static_cast<float>(count);  // about 1.25 apart along the ring
    std::vector<GameObject*> things;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("thing");
        float a = static_cast<float>(i) / static_cast<float>(count) * 6.2831853f;
        go->transform().SetPosition(Vec3{ring * std::cos(a), ring * std::sin(a), 0});
        switch (i % 3) {
            case 0:
                go->AddComponent<engine::CircleCollider>(0.2f);
                break;
            case 1:
                go->AddComponent<engine::BoxCollider>(Vec2{0.6f, 0.7f});
                break;
            default:
                go->AddComponent<engine::PolygonCollider>(
                    std::vector<Vec2>{{0, -0.06f}, {0.48f, -0.06f}, {0.48f, 0.06f}, {0, 0.06f}});
                break;
        }
        things.push_back(go);
    }
    GameObject* hero = GameObject::Create("hero");
    hero->AddComponent<engine::CircleCollider>(0.35f);
    auto* counter = hero->AddComponent<Counter>();

    int frame = 0;
    for (auto _ : state) {
        float a = static_cast<float>(frame) * 0.002f;
        hero->transform().SetPosition(Vec3{ring * std::cos(a), ring * std::sin(a), 0});
        for (size_t i = 2; i < things.size(); i += 3) {
            things[i]->transform().SetLocalRotation(static_cast<float>(frame * 4 % 360));
        }
        engine::Engine::Step(1.0 / 60.0);
        ++frame;
    }
    state.counters["enters"] = counter->enters;
    engine::Engine::Shutdown();
    engine::Backend::Uninstall();
}
BENCHMARK(BM_PhysicsFrame)->Arg(40)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
