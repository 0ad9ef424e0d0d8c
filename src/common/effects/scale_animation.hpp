#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

// A picture that pulses: its scale shrinks by `speed` every frame until x falls below
// `minSizeY`, then grows until x passes `maxSizeX`, and so on. The step is per frame.
class ScaleImageAnimation : public engine::Component {
public:
    bool isScaleOut = false;
    const engine::Vec3 speed{0.002f, 0.002f, 0.0f};
    float maxSizeX = 1.2f;
    float minSizeY = 0.8f;

    void Update() override;
};

// A label that pulses the same way; its step is `speed` times the elapsed time of the frame
// the scene started on, fixed then.
class ScaleTextAnimation : public engine::Component {
public:
    bool isScaleOut = false;
    engine::Vec3 speed{0.1f, 0.1f, 0.0f};
    float maxSizeX = 1.2f;
    float minSizeY = 0.8f;

    void Start() override;
    void Update() override;
};
