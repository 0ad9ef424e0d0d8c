/*
 * Records the poses of the hero and the map's dangers during play in a ring buffer, and shows
 * those last seconds again after a catch. The hook after the updates records while the level is
 * Playing or, once Play has succeeded, puts a recorded frame onto the live transforms. The
 * end-of-frame hook puts the real poses back, so the next updates start from them. MarkCatch has
 * to come before Play, which needs the catcher's index for the marker ring.
 */
#include "game/play/death_replay.hpp"

#include <algorithm>
#include <cmath>

#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/hero/hero.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/store_house.hpp"
#include "scenes/scenes.hpp"

namespace {

// A hair of slack, so that the rounding of a running game time never drops a frame that
// belongs to the window.
constexpr double kWindowSlack = 1e-6;

ReplayPose PoseOf(const engine::Transform& t) {
    const engine::Vec3 p = t.localPosition();
    const engine::Vec3 s = t.localScale();
    return {p.x, p.y, t.localRotation(), s.x, s.y};
}

// Depth is not recorded, so z keeps its live value in both position and scale.
void Apply(engine::Transform& t, const ReplayPose& pose) {
    const engine::Vec3 p = t.localPosition();
    const engine::Vec3 s = t.localScale();
    t.SetLocalPosition({pose.x, pose.y, p.z});
    t.SetLocalRotation(pose.rotation);
    t.SetLocalScale({pose.scaleX, pose.scaleY, s.z});
}

engine::Transform* HeroTransform() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->mainHero ? &gm->mainHero->transform() : nullptr;
}

}  // namespace

// All slots are made here, so that recording a frame does not grow the buffer.
DeathReplayBuffer::DeathReplayBuffer()
    : _frames(static_cast<size_t>(kSeconds * static_cast<double>(kMaxFramesPerSecond)) + 1) {}

// Returns the newest slot for the caller to fill, after dropping what has left the window. At time
// 10 a frame from 7.0 goes and one from 7.01 stays; the newest itself is never dropped.
ReplayFrame& DeathReplayBuffer::Push(double time) {
    // Every frame of play comes here: the ring's indices wrap by a comparison, not a division.
    const size_t room = _frames.size();
    auto next = [room](size_t i) { return i + 1 == room ? 0 : i + 1; };
    if (_size == room) {
        _first = next(_first);
        --_size;
    }
    // Both parts are below `room` here, so one subtraction is enough to wrap: with room 10, first
    // 8 and size 5, 13 becomes slot 3.
    size_t last = _first + _size;
    if (last >= room) last -= room;
    ReplayFrame& slot = _frames[last];
    ++_size;
    slot.time = time;
    // A reused slot still holds old poses; a zero count keeps them from being read.
    slot.dangerCount = 0;
    // A kept frame ended less than three seconds before the newest one ended.
    while (_size > 1 && _frames[_first].time <= time - kSeconds + kWindowSlack) {
        _first = next(_first);
        --_size;
    }
    return slot;
}

void DeathReplayBuffer::Clear() {
    _first = 0;
    _size = 0;
}

bool DeathReplay::Showing() {
    DeathReplay* replay = Instance();
    return replay && replay->_showing;
}

void DeathReplay::Awake() {
    if (!_instance) _instance = engine::Handle<DeathReplay>(this);
    _dangers.reserve(ReplayFrame::kMaxDangers);
}

// A negative id means no hook is registered, so enabling twice does not add a second one.
void DeathReplay::OnEnable() {
    if (_updateHook < 0) {
        _updateHook = engine::Engine::AddHook(engine::Phase::Animate, [this] { AfterUpdates(); });
    }
    if (_drawHook < 0) {
        _drawHook = engine::Engine::AddHook(engine::Phase::EndOfFrame, [this] { AfterDrawing(); });
    }
}

void DeathReplay::OnDisable() {
    // Once the end-of-frame hook is gone nothing else would restore the real poses, so a replayed
    // frame still applied is undone first.
    AfterDrawing();
    if (_updateHook >= 0) engine::Engine::RemoveHook(_updateHook);
    if (_drawHook >= 0) engine::Engine::RemoveHook(_drawHook);
    _updateHook = -1;
    _drawHook = -1;
}

void DeathReplay::OnDestroy() {
    OnDisable();
    if (_instance.Get() == this) _instance = {};
}

// Takes a snapshot cheap enough to compare every frame. Slot and generation tell a new map from an
// old one at the same address, and the list pointers and sizes show when the dangers were
// replaced.
DeathReplay::Collected DeathReplay::Source() {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm || !gm->storeHouse) return {};
    const StoreHouse& map = *gm->storeHouse;
    Collected c;
    c.map = &map;
    c.mapSlot = map.SlotIndex();
    c.mapGeneration = map.SlotGeneration();
    c.spawned = map.guardsSpawned;
    c.fans = map.secuFan.data();
    c.guards = map.secuMonster.data();
    c.fanCount = map.secuFan.size();
    c.guardCount = map.secuMonster.size();
    return c;
}

void DeathReplay::CollectDangers() {
    _dangers.clear();
    _collected = Source();
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm || !gm->storeHouse) return;
    for (const auto* list : {&gm->storeHouse->secuFan, &gm->storeHouse->secuMonster}) {
        for (Security* s : *list) {
            // A frame has room for kMaxDangers poses; past that, the remaining fans and guards are
            // neither recorded nor replayed.
            if (_dangers.size() == ReplayFrame::kMaxDangers) return;
            _dangers.push_back(&s->transform());
        }
    }
}

void DeathReplay::RefreshDangers() {
    const Collected now = Source();
    // Without a map there is nothing to collect, and the list is emptied again.
    if (now.map && now == _collected) return;
    CollectDangers();
}

// Finds the catcher by the address of its game object, in a freshly collected list so that the
// index fits it. The index stays -1 when the danger is not in the list, and the replay then shows
// no ring.
void DeathReplay::MarkCatch(const engine::GameObject& danger) {
    CollectDangers();
    _catcher = -1;
    for (size_t i = 0; i < _dangers.size(); ++i) {
        if (&_dangers[i]->gameObject() == &danger) _catcher = static_cast<int>(i);
    }
}

void DeathReplay::Record() {
    engine::Transform* hero = HeroTransform();
    if (!hero) return;
    RefreshDangers();
    ReplayFrame& frame = _buffer.Push(engine::Time::time());
    frame.hero = PoseOf(*hero);
    frame.dangerCount = static_cast<uint8_t>(_dangers.size());
    // Poses are stored in the order of _dangers, which is how Show later knows whose pose each one
    // is.
    for (size_t i = 0; i < _dangers.size(); ++i) frame.dangers[i] = PoseOf(*_dangers[i]);
}

// False means there is nothing to show, and the caller can go on at once. On success Showing() is
// already true on return, as the hero's death routine waits for it to turn false.
bool DeathReplay::Play() {
    if (_buffer.empty() || !HeroTransform()) return false;
    _showing = true;
    // The clock runs on the recorded game times, starting at the oldest frame kept.
    _clock = _buffer.at(0).time;
    _held = 0.0f;
    _shown = 0;
    GamePlayManager* gm = GamePlayManager::Instance();
    // The ring is made once and reused for as long as the handle still holds it.
    if (!_marker && gm && gm->storeHouse && _catcher >= 0) {
        engine::GameObject* ring = engine::GameObject::Create("DeathReplayMarker");
        ring->transform().SetParent(&gm->storeHouse->transform(), false);
        auto* sprite = ring->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::Resources::LoadPicture("Sprites/replay_ring");
        sprite->size = {1.6f, 1.6f};
        sprite->sortingLayer = SortingLayer::Markers;
        _marker = engine::Handle<engine::GameObject>(ring);
    }
    if (engine::GameObject* ring = _marker.Get()) ring->SetActive(_catcher >= 0);
    if (Trace::enabled()) Trace::Emit("death_replay", {{"frames", _buffer.size()}});
    return true;
}

void DeathReplay::AfterUpdates() {
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!_showing) {
        if (gm && gm->gameStatus == GameStatus::Playing) Record();
        return;
    }
    for (const engine::InputEvent& e : engine::Input::Events()) {
        if (e.type == engine::InputEvent::Type::KeyDown ||
            e.type == engine::InputEvent::Type::PointerDown) {
            Finish(true);
            return;
        }
    }
    // Unscaled time keeps the replay's pace independent of the game's time scale.
    const double dt = engine::Time::unscaledDeltaTime();
    _clock += dt * kSpeed;
    if (_clock >= _buffer.newest().time) {
        // The hold on the last frame counts real seconds, not ones slowed by kSpeed.
        _held += static_cast<float>(dt);
        if (_held >= kHoldOnCatch) {
            Finish(false);
            return;
        }
    }
    while (_shown + 1 < _buffer.size() && _buffer.at(_shown + 1).time <= _clock) ++_shown;
    Show();
}

// Saves the live poses before applying the recorded ones: the hero in _live[0] and danger i in
// _live[i + 1].
void DeathReplay::Show() {
    engine::Transform* hero = HeroTransform();
    if (!hero) return;
    const ReplayFrame& frame = _buffer.at(_shown);
    // The dangers recorded are those of the map now; a level never adds any during play.
    const size_t count = std::min<size_t>(frame.dangerCount, _dangers.size());
    _live[0] = PoseOf(*hero);
    for (size_t i = 0; i < count; ++i) _live[i + 1] = PoseOf(*_dangers[i]);
    Apply(*hero, frame.hero);
    for (size_t i = 0; i < count; ++i) Apply(*_dangers[i], frame.dangers[i]);
    _applied = true;
    if (engine::GameObject* ring = _marker.Get();
        ring && _catcher >= 0 && static_cast<size_t>(_catcher) < count) {
        const ReplayPose& at = frame.dangers[static_cast<size_t>(_catcher)];
        // A slow pulse (well under three a second), so the ring reads as a mark, not a flash.
        const float pulse =
            1.0f + 0.12f * std::sin(static_cast<float>(engine::Time::unscaledTime()) * 6.0f);
        ring->transform().SetLocalPosition({at.x, at.y, 0.0f});
        ring->transform().SetLocalScale({pulse, pulse, 1.0f});
    }
}

// The flag lets each applied frame be undone just once, so OnDisable and Finish can call this at
// any time.
void DeathReplay::AfterDrawing() {
    if (!_applied) return;
    _applied = false;
    engine::Transform* hero = HeroTransform();
    if (!hero) return;
    Apply(*hero, _live[0]);
    // _shown has not moved since Show, so this is the same count and covers exactly the poses it
    // saved.
    const size_t count = std::min<size_t>(_buffer.at(_shown).dangerCount, _dangers.size());
    for (size_t i = 0; i < count; ++i) Apply(*_dangers[i], _live[i + 1]);
}

void DeathReplay::Finish(bool skipped) {
    // Must come before the buffer is cleared, because restoring reads the shown frame's danger
    // count from it.
    AfterDrawing();
    _showing = false;
    if (engine::GameObject* ring = _marker.Get()) ring->SetActive(false);
    // After a revival the next replay then holds only frames played since this one.
    _buffer.Clear();
    if (Trace::enabled()) Trace::Emit("death_replay_end", {{"skipped", skipped}});
}
