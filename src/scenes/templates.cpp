// The object templates of the level: what an editor would hold as prefabs.
#include <cmath>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/anim/skeleton_data.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/canh_quat.hpp"
#include "game/guards/rotate_around.hpp"
#include "game/guards/security_ninja_red.hpp"
#include "game/guards/walking_security.hpp"
#include "game/hero/hero.hpp"
#include "game/hero/hero_shape.hpp"
#include "game/tutorial/tutorial_controller.hpp"
#include "game/world/coin.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"
#include "scenes/templates.hpp"

using engine::GameObject;
using engine::Vec2;

namespace {

engine::SpriteRenderer* AddSprite(GameObject* go, std::string_view picture, Vec2 size, int layer,
                                  int order = 0) {
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::Resources::LoadPicture(picture);
    r->size = size;
    r->sortingLayer = layer;
    r->sortingOrder = order;
    return r;
}

GameObject* Probe(GameObject* hero, const char* name, HeroProbe p) {
    auto* probe = GameObject::Create(name);
    probe->transform().SetParent(&hero->transform(), false);
    probe->transform().SetLocalPosition({p.x, p.y, 0});
    return probe;
}

GameObject* MakeHero() {
    auto* go = GameObject::Create("Hero");
    auto* hero = go->AddComponent<Hero>();
    hero->speed = HeroShape::speed;
    auto* collider = go->AddComponent<engine::CircleCollider>();
    collider->radius = HeroShape::colliderRadius;
    // The picture sits on the skeleton's "body" bone, so the animations can pose it while the
    // root's scale turns the hero left and right.
    auto* body = GameObject::Create("body");
    body->transform().SetParent(&go->transform(), false);
    AddSprite(body, "Sprites/hero", {0.8f, 0.8f}, SortingLayer::Hero);
    auto* skeleton = go->AddComponent<engine::SkeletonAnimation>();
    skeleton->skeletonData = engine::SkeletonData::Load("Skeletons/Hero");
    skeleton->SetAnimation(0, Const::AnimationHeroIdle, true);
    for (const auto& p : HeroShape::gobRights)
        hero->movePointAvailble.gobRights.push_back(Probe(go, "right", p));
    for (const auto& p : HeroShape::gobTops)
        hero->movePointAvailble.gobTops.push_back(Probe(go, "top", p));
    for (const auto& p : HeroShape::gobLefts)
        hero->movePointAvailble.gobLefts.push_back(Probe(go, "left", p));
    for (const auto& p : HeroShape::gobDowns)
        hero->movePointAvailble.gobDowns.push_back(Probe(go, "down", p));
    return go;
}

template <class Kind = Coin>
GameObject* MakeCoin() {
    auto* go = GameObject::Create("Coin");
    go->SetTag(std::string(Const::CoinTag));
    go->AddComponent<Kind>();
    go->AddComponent<engine::CircleCollider>()->radius = 0.2f;
    AddSprite(go, "Sprites/coin", {0.5f, 0.5f}, SortingLayer::Coins);
    return go;
}

// A coin of the capture's still view: only a picture, drawn above the level, touching nothing.
GameObject* MakeCaptureCoin() {
    auto* go = GameObject::Create("Coin");
    go->AddComponent<Coin>();
    AddSprite(go, "Sprites/coin", {0.5f, 0.5f}, SortingLayer::UI, 1);
    return go;
}

GameObject* MakeKey() {
    auto* go = GameObject::Create("Key");
    go->SetTag(std::string(Const::keyTag));
    go->AddComponent<KeyController>();
    go->AddComponent<engine::CircleCollider>()->radius = 0.3f;
    AddSprite(go, "Sprites/key", {0.9f, 0.9f}, SortingLayer::Key);
    return go;
}

GameObject* MakeBurst() {
    auto* go = GameObject::Create("FXbum");
    go->AddComponent<FxVacham>();
    AddSprite(go, "Sprites/burst", {0.9f, 0.9f}, SortingLayer::Effects);
    return go;
}

// A bone of a skeleton: a child object drawing `picture`.
GameObject* Bone(GameObject* parent, const char* name, std::string_view picture, Vec2 size,
                 int layer, int order = 0) {
    auto* bone = GameObject::Create(name);
    bone->transform().SetParent(&parent->transform(), false);
    AddSprite(bone, picture, size, layer, order);
    return bone;
}

engine::SkeletonAnimation* AddSkeleton(GameObject* go, std::string_view data,
                                       std::string_view first, bool loop) {
    auto* skeleton = go->AddComponent<engine::SkeletonAnimation>();
    skeleton->skeletonData = engine::SkeletonData::Load(data);
    skeleton->SetAnimation(0, first, loop);
    return skeleton;
}

GameObject* MakeMarker() {
    auto* go = GameObject::Create("HoleCroating");
    Bone(go, "Ring", "Sprites/marker", {0.7f, 0.7f}, SortingLayer::Markers);
    AddSkeleton(go, "Skeletons/Marker", "pulse", true);
    return go;
}

// The hammer: flies out of the hero to wait beside a fan, swings three times when it strikes.
GameObject* MakeHammer() {
    auto* go = GameObject::Create("Hammer");
    auto* head = Bone(go, "Head", "Sprites/hammer", {0.7f, 0.7f}, SortingLayer::Effects, 1);
    // It swings about the end of its handle.
    head->GetComponent<engine::SpriteRenderer>()->pivot = {0.5f, 0.12f};
    AddSkeleton(go, "Skeletons/Hammer", Const::hammerAnimIdle, true);
    return go;
}

// The burn: a flame that hovers by a guard, burns it, and leaves a scorch mark on the floor.
GameObject* MakeBurn() {
    auto* go = GameObject::Create("Burn");
    Bone(go, "Scorch", "Sprites/scorch", {0.8f, 0.8f}, SortingLayer::Effects, 0);
    Bone(go, "Flame", "Sprites/flame", {0.6f, 0.6f}, SortingLayer::Effects, 1);
    AddSkeleton(go, "Skeletons/Burn", Const::BurnIdle, true);
    return go;
}

// The cracked floor where a fan was smashed.
GameObject* MakeCrack() {
    auto* go = GameObject::Create("EfxVoGach");
    Bone(go, "Crack", "Sprites/crack", {1.3f, 1.3f}, SortingLayer::Map, 3);
    AddSkeleton(go, "Skeletons/Crack", "crack", false);
    return go;
}

// A guard: its touch box, its body picture on the skeleton's "Body" bone (the facing
// animations mirror it), and the walking or ninja behaviour.
template <class Kind>
GameObject* MakeGuard(const char* name, std::string_view picture, std::string_view skeleton,
                      std::string_view first) {
    auto* go = GameObject::Create(name);
    go->SetTag(std::string(Const::SecurityTag));
    go->AddComponent<Kind>();
    go->AddComponent<engine::BoxCollider>()->size = {0.6f, 0.7f};
    // The picture's body fills the touch box, so what the player sees is what catches.
    Bone(go, "Body", picture, {0.8f, 0.8f}, SortingLayer::Guards);
    AddSkeleton(go, skeleton, first, first != Const::EnemyLeftAppear);
    return go;
}

// A fan's deadly outline: the blades' reach as a polygon turning with the fan.
std::vector<Vec2> Blades(int count, float reach, float width) {
    std::vector<Vec2> points;
    if (count == 1) {
        points = {{0.0f, -width}, {reach, -width}, {reach, width}, {0.0f, width}};
        return points;
    }
    const int corners = 8;
    for (int i = 0; i < corners; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / corners;
        points.push_back({reach * std::cos(a), reach * std::sin(a)});
    }
    return points;
}

// The broken looks of a fan, worst last, beside its whole picture.
std::string BrokenFan(std::string_view picture, size_t stage) {
    return std::string(picture) + "_broken" + std::to_string(stage + 1);
}

template <class Kind>
GameObject* MakeFan(const char* name, const std::string& picture, int blades) {
    auto* go = GameObject::Create(name);
    go->SetTag(std::string(Const::SecurityTag));
    auto* fan = go->AddComponent<Kind>();
    for (size_t i = 0; i < fan->sprsFan.size(); ++i) {
        fan->sprsFan[i] = engine::Resources::LoadPicture(BrokenFan(picture, i));
    }
    go->AddComponent<RotateAround>();
    go->AddComponent<engine::PolygonCollider>()->points =
        Blades(blades, blades == 1 ? 0.48f : 0.42f, 0.06f);
    AddSprite(go, picture, {1.0f, 1.0f}, SortingLayer::Guards, 1);
    return go;
}

std::vector<std::string> FanPictures(const std::string& picture) {
    std::vector<std::string> pictures{picture};
    for (size_t i = 0; i < std::tuple_size_v<decltype(CanhQuat::sprsFan)>; ++i) {
        pictures.push_back(BrokenFan(picture, i));
    }
    return pictures;
}

template <class Kind>
void RegisterGuard(PoolingType kind, const char* name, const char* picture, const char* skeleton,
                   std::string_view first) {
    engine::Templates::Register(std::string(*Const::ResourcePathPooling.Find(kind)),
                                [=] { return MakeGuard<Kind>(name, picture, skeleton, first); },
                                {picture});
}

template <class Kind>
void RegisterFan(PoolingType kind, const char* name, const char* picture, int blades) {
    engine::Templates::Register(
        std::string(*Const::ResourcePathPooling.Find(kind)),
        [=] { return MakeFan<Kind>(name, picture, blades); }, FanPictures(picture));
}

}  // namespace

void RegisterTemplates() {
    using engine::Templates;
    Templates::Register(std::string(Const::ResourcePathPlayer), MakeHero, {"Sprites/hero"});
    Templates::Register("Prefabs/Coin1", MakeCoin<Coin>, {"Sprites/coin"});
    Templates::Register("Prefabs/CoinTutorial", MakeCoin<CoinExtendTutorial>, {"Sprites/coin"});
    Templates::Register("Prefabs/CoinCapture", MakeCaptureCoin, {"Sprites/coin"});
    Templates::Register(std::string(Const::ResourcePathKey), MakeKey, {"Sprites/key"});
    auto pool = [](PoolingType kind) {
        return std::string(*Const::ResourcePathPooling.Find(kind));
    };
    Templates::Register(pool(PoolingType::fxVaCham), MakeBurst, {"Sprites/burst"});
    Templates::Register(pool(PoolingType::HoleCroating), MakeMarker, {"Sprites/marker"});
    Templates::Register(pool(PoolingType::Hammer), MakeHammer, {"Sprites/hammer"});
    Templates::Register(pool(PoolingType::Burn), MakeBurn, {"Sprites/scorch", "Sprites/flame"});
    Templates::Register(pool(PoolingType::EfxVoGach), MakeCrack, {"Sprites/crack"});
    // The levels place red guards; the white and orange kinds are there for whoever wants them.
    RegisterGuard<SecurityRed>(PoolingType::SecurityRed, "SecurityRed", "Sprites/guard",
                               "Skeletons/Guard", Const::EnemyRightIdle);
    RegisterGuard<SecurityOrange>(PoolingType::SecurityOrange, "SecurityOrange",
                                  "Sprites/guard_orange", "Skeletons/Guard", Const::EnemyRightIdle);
    RegisterGuard<SecurityWhite>(PoolingType::SecurityWhite, "SecutiryWhite", "Sprites/guard_white",
                                 "Skeletons/Guard", Const::EnemyRightIdle);
    RegisterGuard<SecurityNinjaRed>(PoolingType::NinjaRed, "SecurityNinjaRed", "Sprites/ninja",
                                    "Skeletons/Ninja", Const::EnemyLeftAppear);
    RegisterFan<CanhQuat>(PoolingType::CanhQuatCong, "CanhQuatCong", "Sprites/fan", 3);
    RegisterFan<CanhQuat>(PoolingType::CanhQuatThang, "CanhQuatThang", "Sprites/fan_straight", 4);
    RegisterFan<CanhQuat1Canh>(PoolingType::Quat1Canh, "Quat1Canh", "Sprites/fan_single", 1);
}
