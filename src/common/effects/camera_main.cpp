/*
 * Rescales the main camera's orthographic size once from the viewport's aspect.
 */
#include "common/effects/camera_main.hpp"

#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"

void CameraMain::Start() {
    engine::Camera* cam = engine::Camera::main();
    engine::PixelRect view = engine::Screen::viewport();
    if (!cam || view.w <= 0.0f || view.h <= 0.0f || !MaintainWidth) return;
    float aspect = view.w / view.h;
    // 0.5625 is 9/16: an aspect of 0.45 multiplies the size by 1.25, an aspect of 0.75 by 0.75.
    cam->orthographicSize = cam->orthographicSize * 0.5625f / aspect;
}
