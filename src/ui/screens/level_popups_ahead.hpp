#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class GameObject;
}

// What a level's popups need ready before they show, so that no frame of theirs does the work:
// - the pause popup's pictures and glyphs, got into their caches a piece a frame once play has
//   gone on a while (an unseen copy of the popup prepared, then let go), so the frame it opens
//   in draws nothing new;
// - home's big pictures, drawn ahead on the load threads while a popup shows (the level's
//   popups lead home: pause, win, lose, a warning), asked a few frames after it opens so that
//   its first frames do not share the cores with them; let go when the last popup closes and
//   play goes on.
// Only where a window draws: headless runs draw nothing.
class LevelPopupsAhead : public engine::Component {
public:
    // Frames of play before the pause popup is prepared (the level's start is over by then).
    static constexpr uint64_t kPrepareAfterFrames = 30;
    // Main-thread time a frame the preparing may take.
    static constexpr double kPrepareMs = 2.0;
    // Frames a popup shows before home's pictures are drawn ahead.
    static constexpr uint64_t kDrawAheadAfterFrames = 3;

    void Update() override;
    void OnDestroy() override;

    // Whether the pause popup is prepared (tests, measurements).
    bool pausePrepared() const { return _prepared; }

private:
    void PreparePause();
    void DrawHomeAhead();

    uint64_t _playingSince = 0;  // frame play was first seen going on (0: not yet)
    engine::Handle<engine::GameObject> _unseen;
    size_t _nextGraphic = 0;
    bool _prepared = false;
    uint64_t _popupSince = 0;  // frame a popup was first seen showing (0: none shows)
    bool _drawnAhead = false;
};
