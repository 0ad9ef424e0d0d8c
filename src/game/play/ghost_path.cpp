/*
 * Turns a recorded walk into a trail of dots on the map, and writes such walks as JSON.
 * ShowIfGranted takes the level's hint, loads the text, has ParseGhostPath check it and GhostDots
 * space it out evenly, then makes one sprite object per place under the map. It needs a live
 * GamePlayManager with its storeHouse set, so it is called once the map is built.
 */
#include "game/play/ghost_path.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/progress/level_stats.hpp"
#include "game/world/store_house.hpp"
#include "scenes/scenes.hpp"

namespace {
// Limit on the size of x and y, itself included: 10000 passes, 10000.5 is refused.
constexpr double kFarthest = 10000.0;
}  // namespace

std::string GhostPathResource(int level) {
    return "Hints/level" + std::to_string(level);
}

Result<std::vector<engine::Vec2>> ParseGhostPath(std::string_view text) {
    using R = Result<std::vector<engine::Vec2>>;
    // With exceptions turned off, broken text gives a discarded value, which is no object and so
    // fails on the next line. The "every" member is not read, and an empty list is a valid path.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return R::Fail("not a JSON object");
    if (!j.contains("points") || !j["points"].is_array()) return R::Fail("points: not a list");
    std::vector<engine::Vec2> points;
    points.reserve(j["points"].size());
    for (size_t i = 0; i < j["points"].size(); ++i) {
        const nlohmann::json& p = j["points"][i];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            return R::Fail("points[" + std::to_string(i) + "]: not a pair of numbers");
        }
        const double x = p[0].get<double>();
        const double y = p[1].get<double>();
        // A warehouse is a few dozen units across: anything far outside is no place on a map.
        if (!(std::abs(x) <= kFarthest) || !(std::abs(y) <= kFarthest)) {
            return R::Fail("points[" + std::to_string(i) + "]: not a place on the map");
        }
        points.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    return R::Ok(std::move(points));
}

std::string GhostPathToJson(const std::vector<engine::Vec2>& points) {
    // The ordered kind keeps members as inserted, so "every" comes before "points".
    nlohmann::ordered_json j;
    j["every"] = GhostPath::kEvery;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const engine::Vec2& p : points) {
        // Millimetre steps keep the file small and the dots where the hero was.
        list.push_back({std::round(p.x * 1000.0f) / 1000.0f, std::round(p.y * 1000.0f) / 1000.0f});
    }
    j["points"] = std::move(list);
    return j.dump() + "\n";
}

std::vector<engine::Vec2> GhostDots(const std::vector<engine::Vec2>& points, float spacing) {
    std::vector<engine::Vec2> dots;
    if (points.empty() || spacing <= 0.0f) return dots;
    dots.push_back(points.front());
    float carried = 0.0f;  // way walked since the last dot
    for (size_t i = 1; i < points.size() && dots.size() < GhostPath::kMaxDots; ++i) {
        engine::Vec2 a = points[i - 1];
        const engine::Vec2 b = points[i];
        float left = (b - a).Length();
        // `carried` is below `spacing` whenever a new stretch begins, so a stretch of length zero
        // never gets in here and the division by `left` is sound. With spacing 0.35 and points at
        // x = 0, 0.5 and 1, the first stretch puts a dot at 0.35 and carries 0.15; the second
        // needs 0.2 more, puts one at 0.7 and carries 0.3.
        while (carried + left >= spacing && dots.size() < GhostPath::kMaxDots) {
            const float take = spacing - carried;
            const engine::Vec2 step = (b - a) * (take / left);
            a = a + step;
            left -= take;
            carried = 0.0f;
            dots.push_back(a);
        }
        carried += left;
    }
    return dots;
}

void GhostPath::ShowIfGranted(int level) {
    LevelStats stats = LevelStats::Load();
    if (!stats.TakeHint(level)) return;
    // The used grant is saved before the path is read, so it stays used even if the file turns out
    // missing or unreadable.
    stats.Save();
    const auto text = engine::Resources::LoadText(GhostPathResource(level));
    if (!text) {
        spdlog::warn("no ghost path for level {}", level);
        return;
    }
    auto points = ParseGhostPath(*text);
    if (!points) {
        spdlog::warn("ghost path of level {}: {}", level, points.Error());
        return;
    }
    GamePlayManager* gm = GamePlayManager::Instance();
    if (!gm || !gm->storeHouse) return;
    auto picture = engine::Resources::LoadPicture("Sprites/ghost_dot");
    for (const engine::Vec2& p : GhostDots(*points, kDotSpacing)) {
        engine::GameObject* dot = engine::GameObject::Create("GhostDot");
        dot->transform().SetParent(&gm->storeHouse->transform(), false);
        // Path points are relative to the map, hence the local position under storeHouse.
        dot->transform().SetLocalPosition({p.x, p.y, 0.0f});
        auto* sprite = dot->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = picture;
        sprite->size = {0.22f, 0.22f};
        sprite->sortingLayer = SortingLayer::Coating;
        ++_dots;
    }
}
