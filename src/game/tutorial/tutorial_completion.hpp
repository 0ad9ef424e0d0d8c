#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

// What closes the tutorial: the completion popup's part. Until the popup framework's
// completion popup is in the game, this records it (the trace's "complete" popup) and does what
// its one button does, by itself after a moment.
class TutorialCompletion : public engine::Component {
public:
    static TutorialCompletion* Instance();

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
    static inline engine::Handle<TutorialCompletion> _instance;
};

// True once the tutorial has been completed on this machine.
bool TutorialCompleted();
