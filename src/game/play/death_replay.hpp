#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Where one thing stood on one frame, relative to the map.
struct ReplayPose {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// One frame of the level: the hero and every guard and fan, in the map's order.
struct ReplayFrame {
    static constexpr size_t kMaxDangers = 24;
    double time = 0.0;  // game time at the end of the frame
    ReplayPose hero;
    std::array<ReplayPose, kMaxDangers> dangers{};
    uint8_t dangerCount = 0;
};

// The last seconds of play, one frame per entry, oldest first. All the room is taken when the
// buffer is made; recording a frame never allocates. A frame stands for the time since the one
// before, so at 60 frames a second the last three seconds are 180 frames, at 30 they are 90.
class DeathReplayBuffer {
public:
    static constexpr double kSeconds = 3.0;
    // Room for three seconds at up to this many frames a second; at more, the oldest go first
    // and the buffer holds less than three seconds.
    static constexpr size_t kMaxFramesPerSecond = 240;

    DeathReplayBuffer();

    // The slot for the frame that ended at `time` (later than the last one), to be filled in;
    // frames older than the last three seconds are dropped.
    ReplayFrame& Push(double time);
    void Clear();

    size_t size() const { return _size; }
    size_t capacity() const { return _frames.size(); }
    bool empty() const { return _size == 0; }
    // 0 is the oldest frame kept.
    const ReplayFrame& at(size_t i) const { return _frames[(_first + i) % _frames.size()]; }
    const ReplayFrame& newest() const { return at(_size - 1); }

private:
    std::vector<ReplayFrame> _frames;
    size_t _first = 0;
    size_t _size = 0;
};

// After a catch, plays the last three seconds again at half speed, the danger that caught the
// hero ringed, before the level's result is shown. Keeps its buffer every frame of play.
//
// The replay moves the hero, guards and fans to their recorded places for the drawing only: the
// live places are put back at the end of each frame, so the level itself goes on from where it
// stood when the hero was caught. A tap or any key ends the replay early.
class DeathReplay : public engine::Component {
public:
    static constexpr float kSpeed = 0.5f;
    // The replay holds on the catch for this long (real seconds) before it ends by itself.
    static constexpr float kHoldOnCatch = 0.6f;

    static DeathReplay* Instance() { return _instance.Get(); }
    // True while a replay is showing.
    static bool Showing();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The hero touched `danger`: remembered, to be marked in the replay.
    void MarkCatch(const engine::GameObject& danger);
    // Starts the replay; false (and nothing shown) when nothing was recorded.
    bool Play();

    const DeathReplayBuffer& buffer() const { return _buffer; }
    bool showing() const { return _showing; }
    // Index among the map's guards and fans of the one that caught the hero (-1: none known).
    int catcher() const { return _catcher; }
    // The frame of the buffer now on screen.
    size_t shownFrame() const { return _shown; }
    engine::GameObject* marker() const { return _marker.Get(); }

private:
    void AfterUpdates();
    void AfterDrawing();
    void Record();
    void Show();
    void Finish(bool skipped);
    // The map's guards and fans, in the map's order, into `_dangers` (no allocation once the
    // room is there).
    void CollectDangers();
    // CollectDangers, unless the map's lists are the very ones collected last.
    void RefreshDangers();

    static inline engine::Handle<DeathReplay> _instance;
    DeathReplayBuffer _buffer;
    std::vector<engine::Transform*> _dangers;
    // What `_dangers` was collected from: the map, its spawn count and its lists as they stood.
    struct Collected {
        // The map (null: none) and its place in the object table, which a new map at the same
        // address would not share.
        const void* map = nullptr;
        uint32_t mapSlot = 0;
        uint32_t mapGeneration = 0;
        uint32_t spawned = 0;
        const void* fans = nullptr;
        const void* guards = nullptr;
        size_t fanCount = 0;
        size_t guardCount = 0;
        bool operator==(const Collected&) const = default;
    };
    // The map of the level now as a Collected (empty without one).
    static Collected Source();
    Collected _collected;
    std::array<ReplayPose, ReplayFrame::kMaxDangers + 1> _live{};
    bool _applied = false;
    bool _showing = false;
    double _clock = 0.0;
    float _held = 0.0f;
    size_t _shown = 0;
    int _catcher = -1;
    engine::Handle<engine::GameObject> _marker;
    int _updateHook = -1;
    int _drawHook = -1;
};
