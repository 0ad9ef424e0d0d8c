// Heap use of the physics phase in steady frames: colliders moving, turning, growing and
// shrinking, touches beginning and ending, a collider switched off and on.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "alloc/counting_allocator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/backend.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Sits on each mover as well as on the hero. Only the hero's count is read, as proof that touches
// kept beginning during the counted frames.
class CountEnters : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    int enters = 0;
};

class PhysicsSteadyFrames : public EngineTest {
protected:
    void SetUp() override {
        engine::InitQuietLog();
        EngineTest::SetUp();
    }
};

// One frame of a pattern that repeats every `kPeriod` frames.
constexpr int kPeriod = 120;

// The pose depends on the frame number alone and comes round every 120 frames: the flip (60) and
// the blink (40) divide 120, and 3 degrees a frame make 360 in 120. A new motion has to keep to
// that period, or the counted frames would show poses the warm-up never reached.
void Animate(const std::vector<GameObject*>& movers, GameObject* hero, int frame) {
    float phase = static_cast<float>(frame % kPeriod) / kPeriod * 6.2831853f;
    hero->transform().SetPosition(Vec3{8.0f * std::cos(phase), 8.0f * std::sin(phase), 0});
    hero->transform().SetLocalScale(Vec3{frame % 60 < 30 ? -1.0f : 1.0f, 1, 1});
    for (size_t i = 0; i < movers.size(); ++i) {
        engine::Transform& t = movers[i]->transform();
        // Each mover is 17 degrees ahead of the one before: at frame 10, mover 2 stands at 30 + 34
        // = 64.
        t.SetLocalRotation(static_cast<float>((frame * 3 + static_cast<int>(i) * 17) % 360));
        // Stays between 0.7 and 1.3, so a shape never collapses to nothing or turns inside out.
        float s = 1.0f + 0.3f * std::sin(phase + static_cast<float>(i));
        t.SetLocalScale(Vec3{s, s, 1});
    }
    // The first mover is a circle; it is on for 20 frames and off for 20, three times a period.
    // The list must not be empty.
    auto* blinking = movers.front()->GetComponent<engine::Collider>();
    blinking->SetEnabled(frame % 40 < 20);
}

TEST_F(PhysicsSteadyFrames, ContactsAllocateNothingOnceWarm) {
    std::vector<GameObject*> movers;
    // Twelve of each shape, about 1.05 units apart on the circle of radius 8 that the hero runs,
    // so one period takes the hero past all 48.
    for (int i = 0; i < 48; ++i) {
        GameObject* go = GameObject::Create("thing");
        float a = static_cast<float>(i) / 48.0f * 6.2831853f;
        go->transform().SetPosition(Vec3{8.0f * std::cos(a), 8.0f * std::sin(a), 0});
        switch (i % 4) {
            case 0:
                go->AddComponent<engine::CircleCollider>(0.4f);
                break;
            case 1:
                go->AddComponent<engine::BoxCollider>(Vec2{0.6f, 0.7f});
                break;
            case 2:
                go->AddComponent<engine::PolygonCollider>(
                    std::vector<Vec2>{{0, -0.06f}, {0.5f, -0.06f}, {0.5f, 0.06f}, {0, 0.06f}});
                break;
            default:  // concave: cut in pieces, reshaped by the scale every frame
                go->AddComponent<engine::PolygonCollider>(std::vector<Vec2>{
                    {0, 0}, {0.8f, 0}, {0.8f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.8f}, {0, 0.8f}});
                break;
        }
        go->AddComponent<CountEnters>();
        movers.push_back(go);
    }
    GameObject* hero = GameObject::Create("hero");
    hero->AddComponent<engine::CircleCollider>(0.35f);
    auto* heroEnters = hero->AddComponent<CountEnters>();

    int frame = 0;
    for (; frame < 3 * kPeriod; ++frame) {
        Animate(movers, hero, frame);
        engine::Engine::Step(1.0 / 60.0);
    }
    int entersBefore = heroEnters->enters;
    size_t before = AllocationCount();
    for (; frame < 6 * kPeriod; ++frame) {
        Animate(movers, hero, frame);
        engine::Engine::Step(1.0 / 60.0);
    }
    EXPECT_EQ(AllocationCount(), before);
    // Three laps were counted and more than one lap's worth of touches is asked for; without this,
    // a scene where nothing met would pass too.
    EXPECT_GT(heroEnters->enters, entersBefore + 48) << "the hero kept meeting things";
}

}  // namespace
