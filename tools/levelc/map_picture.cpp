/*
 * Copies a parsed level's seed, tint, lights and cells into a MapPlan, and paints the picture from
 * that plan rather than from the level itself, into a zeroed buffer of three bytes per pixel.
 */
#include "map_picture.hpp"

namespace levelc {

MapPlan MapPlanOf(const LevelSource& level) {
    MapPlan plan;
    plan.seed = level.seed;
    for (int i = 0; i < 3; ++i) plan.tint[i] = level.tint[i];
    for (const Light& l : level.lights) plan.lights.push_back({l.pos.x, l.pos.y, l.radius});
    plan.cells = level.cells;
    return plan;
}

Picture DrawMapPicture(const LevelSource& level) {
    Picture pic;
    pic.width = kPictureWidth;
    pic.height = kPictureHeight;
    pic.rgb.assign(static_cast<size_t>(pic.width) * pic.height * 3, 0);
    PaintMapPicture(MapPlanOf(level), pic.rgb.data(), 3);
    return pic;
}

}  // namespace levelc
