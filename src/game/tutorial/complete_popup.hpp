#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

// The popup that closes the tutorial: the coins taken, the total and the rank, and one button
// that goes on to the first level.
class CompletePopup : public engine::Component {
public:
    static CompletePopup* Instance();

    // Opens the popup (the tutorial's key was touched).
    void Show();
    // The popup's button: marks the tutorial as done (the preference "Tutorials" := 1, written
    // at once), sets the level to play to the first one and loads the level scene.
    void NextLevel();

    bool showing() const { return _showing; }

private:
    // Until the popup has its button on screen, it goes on by itself after a moment.
    engine::Routine IeGoOn();

    bool _showing = false;
    static inline engine::Handle<CompletePopup> _instance;
};

// True once the tutorial has been completed on this machine.
bool TutorialCompleted();
