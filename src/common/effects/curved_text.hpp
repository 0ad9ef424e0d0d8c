#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Text;
}

// A curve over 0..1 through its keys, smooth between them (each key's slope follows its
// neighbours), flat beyond the ends.
class Curve {
public:
    struct Key {
        float time;
        float value;
    };
    Curve(std::vector<Key> keys) : _keys(std::move(keys)) {}
    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return _keys; }

private:
    std::vector<Key> _keys;
};

// Bends the rich-text label on its object along `vertexCurve` (scaled by `curveScale` canvas
// units) when asked: each character is raised to the curve and turned along its slope.
class CurvedText : public engine::Component {
public:
    engine::Text* textComponent = nullptr;
    Curve vertexCurve{{{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.0f}}};
    float curveScale = 100.0f;

    void Awake() override;
    void UpdateCurveMesh();
};
