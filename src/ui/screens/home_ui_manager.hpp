#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

// The home screen. For now it loads (or creates) the player record and goes on to the level;
// the level list and its buttons come with the screens.
class HomeUIManager : public engine::Component {
public:
    static inline engine::Handle<HomeUIManager> _this;

    void Awake() override;
    void Start() override;

    // Reads the player record from the preference store, or makes and saves a fresh one.
    void LoadPlayerData();

private:
    engine::Routine IePlay();
};
