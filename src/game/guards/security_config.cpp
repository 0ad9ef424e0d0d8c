/*
 * Fills a layout entry with a kind, a speed, a route and settings, either at construction or later
 * through Set, without checking them.
 */
#include "game/guards/security_config.hpp"

#include "engine/core/game_object.hpp"

SecurityConfig::SecurityConfig(SecurityType type, float routeSpeed, std::vector<Vector2> route,
                               std::vector<std::string> params)
    : securityType(type), speed(routeSpeed), points(std::move(route)), _params(std::move(params)) {}

void SecurityConfig::Set(SecurityType type, const std::string& name, float routeSpeed,
                         std::vector<Vector2> route, std::vector<std::string> params) {
    gameObject().SetName(name);
    securityType = type;
    speed = routeSpeed;
    // Replaces the earlier route entirely; nothing is appended.
    points = std::move(route);
    _params = std::move(params);
}
