#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/events.hpp"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class LevelSelect;
class LevelStats;

// The home screen: loads (or creates) the player record, shows the coin total, and leads into
// play, straight away or through the level list. Both ways need a network connection.
class HomeUIManager : public engine::Component {
public:
    static inline engine::Handle<HomeUIManager> _this;

    // The coin total line.
    engine::Text* tmeshScore = nullptr;
    // The level list panel, switched on to show it.
    engine::GameObject* SelectLevel = nullptr;

    void Awake() override;
    void Start() override;

    // Reads the player record from the preference store, or makes and saves a fresh one.
    void LoadPlayerData();
    // "score: " and the coin total.
    void Show();
    // The level-list button.
    void PlayNow();
    // The play button: the level chosen (the first not won, unless another was picked).
    void Play();
    void ShowLevel();
    // The list's back button.
    void HideLevel();
    // Escape or the window's close: asks before quitting.
    void AskToQuit();
    // The how-to-play button: the tutorial again, back home at its end.
    void Tutorial();

    // Whether play may start: a network connection of some kind (the desktop build can turn
    // the check off in config/services.json).
    static bool HasNetwork();

    // Whether the screen answers the player: the record is loaded and shown.
    bool interactive() const { return _interactive; }

private:
    engine::Routine IeStart();
    // Shows the record and chooses the first level not yet won.
    void Ready();
    bool _interactive = false;
};

// The level list: one entry per level file; won levels marked, the first not won current,
// later ones locked.
class PanelSelectLevel : public engine::Component {
public:
    // The scrolled container of the entries, and the entry to copy.
    engine::GameObject* content = nullptr;
    engine::GameObject* levelExample = nullptr;
    std::vector<LevelSelect*> levelSelects;
    int count = 0;

    void Start() override;
    void Setup();
    void Deselect();

private:
    engine::Routine IeStart();
};

// One entry of the level list.
class LevelSelect : public engine::Component {
public:
    int level = 0;
    int count = 0;
    int row = 0;
    engine::GameObject* LevelCurrent = nullptr;
    engine::GameObject* LevelPass = nullptr;
    engine::GameObject* LevelBlock = nullptr;
    // The blinking selection frame.
    engine::GameObject* LevelSelection = nullptr;
    engine::Text* tmeshLevel = nullptr;
    // The line beside the number of a won level: its coins (from the record) and its best
    // time (from the level stats beside it); empty for the others.
    engine::Text* extraText = nullptr;

    void SetLevel(int level, int count, const LevelStats* stats = nullptr);
    // The entry's button.
    void ChooseLevel();
    void UnSelectLevel();
    bool selected() const;

private:
    void Blink(float to);
};

// The globe on the home screen, turned by a horizontal drag; it turns the short way round.
class Earth : public engine::Component,
              public engine::IBeginDragHandler,
              public engine::IDragHandler,
              public engine::IEndDragHandler {
public:
    float xDragBegin = 0.0f;
    float xDragEnd = 0.0f;
    engine::Vec3 rotateTo{};
    bool isRotating = false;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& e) override;
    void Update() override;

    // angle - 360 when angle is 180 or more, otherwise angle.
    static float Clamp180(float angle);
};
