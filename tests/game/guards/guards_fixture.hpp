#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/canh_quat.hpp"
#include "game/guards/rotate_around.hpp"
#include "game/guards/security_ninja_red.hpp"
#include "game/guards/walking_security.hpp"
#include "game/world/pooling.hpp"
#include "services/ads_manager.hpp"
#include "support/fake_ad_service.hpp"
#include "support/level_fixture.hpp"
#include "engine/ui/text.hpp"
#include "ui/popups/save_me_popup.hpp"

// A level of guards and fans on the open floor, with the hero far from all of them.
class GuardTest : public LevelTest {
protected:
    static constexpr Vector2 kHeroStart{0.0f, -6.5f};

    void SetUp() override {
        LevelTest::SetUp();
    }
    // The warning popups shown, and the text of the one up now.
    static int WarningsShown() {
        int n = 0;
        for (const auto& line : Trace::Find("popup")) n += line["popup"] == "warning";
        return n;
    }
    static std::string WarningText() {
        if (!VelPlugins::PopupWarning::Exists()) return "";
        auto* label = VelPlugins::PopupWarning::Instance()->tmeshWarning;
        return label ? label->text() : "";
    }
    void TearDown() override {
        AdsManager::UseService(nullptr);
        LevelTest::TearDown();
    }

    static SpawnSecurityConfig Record(SecurityType type, std::string name, float speed,
                                      std::vector<Vector2> points, Vector2 at,
                                      std::vector<std::string> params = {}) {
        return SpawnSecurityConfig(type, std::move(name), speed, std::move(points), at,
                                   std::move(params));
    }
    static SpawnSecurityConfig Guard(std::string name, Vector2 at, float speed = 0.0f,
                                     std::vector<Vector2> points = {}) {
        return Record(SecurityType::Red, std::move(name), speed, std::move(points), at);
    }
    static SpawnSecurityConfig Fan(std::string name, Vector2 at,
                                   SecurityType type = SecurityType::CanhQuatCong,
                                   std::vector<std::string> params = {"1", "90"}) {
        return Record(type, std::move(name), 0.0f, {}, at, std::move(params));
    }
    static SpawnSecurityConfig Ninja(std::string name, std::vector<Vector2> points,
                                     float speed = 1.0f, std::string hide = "2") {
        return Record(SecurityType::Ninja, std::move(name), speed, std::move(points), {}, {hide});
    }

    // Plays a level holding `records` (a coin far up, the key far left).
    void Play(std::vector<SpawnSecurityConfig> records) {
        MapConfig config = OpenLevel(kHeroStart, {{3.5f, 7.0f}}, {-3.5f, 7.0f});
        config.spawnSecurityConfigs = std::move(records);
        StartCustomLevel(config);
    }

    // The placed guard or fan named `name`.
    template <class Kind = Security>
    static Kind* Named(const std::string& name) {
        for (auto* list : {&map()->secuMonster, &map()->secuFan}) {
            for (Security* s : *list) {
                if (s->gameObject().name() == name) return dynamic_cast<Kind*>(s);
            }
        }
        return nullptr;
    }
    static engine::Vec2 Local(const Security* s) {
        engine::Vec3 p = s->transform().localPosition();
        return {p.x, p.y};
    }
    static std::string Animation(engine::SkeletonAnimation* sa) {
        return sa ? sa->CurrentAnimationName(0) : std::string("<no skeleton>");
    }

    // The screen point (window pixels) over the world point `world`.
    static engine::Vec2 ScreenOf(engine::Vec2 world) {
        return engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0.0f});
    }
    // The player touches the screen over `world` (held from the next frame on).
    static void PointerDown(engine::Vec2 world) {
        engine::Input::QueuePointer(engine::InputEvent::Type::PointerDown, ScreenOf(world));
    }
    static void PointerMove(engine::Vec2 world) {
        engine::Input::QueuePointer(engine::InputEvent::Type::PointerMove, ScreenOf(world));
    }
    static void PointerUp(engine::Vec2 world) {
        engine::Input::QueuePointer(engine::InputEvent::Type::PointerUp, ScreenOf(world));
    }
    static engine::Vec2 World(const Security* s) {
        engine::Vec3 p = s->transform().position();
        return {p.x, p.y};
    }
    // Taps `s`: touch over it for a frame, then lift.
    static void Tap(engine::Vec2 world) {
        PointerDown(world);
        Step();
        PointerUp(world);
        Step();
    }
    // Sets a stock through its property, as a use or a refill would.
    static void SetStock(BoosterSave& booster, int uses) { booster.SetFreeTime(uses); }
    static size_t Lines(const std::string& event) { return Trace::Find(event).size(); }
};
