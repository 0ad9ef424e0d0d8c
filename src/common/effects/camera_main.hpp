#pragma once

#include "engine/core/component.hpp"

// Fits the main camera to the screen's shape once, when the scene starts: the width a 9:16
// portrait screen shows stays the same; taller screens see more height, wider ones less.
class CameraMain : public engine::Component {
public:
    const bool MaintainWidth = true;
    void Start() override;
};
