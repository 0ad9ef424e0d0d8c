#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "game/world/map_config.hpp"

// An authoring aid: lays out one guard or fan in a level editor. The game never creates or
// reads it during play.
class SecurityConfig : public engine::Component {
public:
    SecurityType securityType = SecurityType::Red;
    float speed = 0.0f;
    std::vector<Vector2> points;
    std::vector<std::string> _params;
    // Set by neither the constructor nor Set.
    int pointsSize = 0;

    SecurityConfig() = default;
    SecurityConfig(SecurityType securityType, float speed, std::vector<Vector2> points,
                   std::vector<std::string> params);
    // Renames the scene object to `name` and stores the four values.
    void Set(SecurityType securityType, const std::string& name, float speed,
             std::vector<Vector2> points, std::vector<std::string> params);
};
