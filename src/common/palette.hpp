#pragma once

#include "engine/core/math.hpp"

// The game's colours, by meaning. Pictures (assets/Sprites) use the same values; change a
// colour here and in the pictures that carry it.
namespace Palette {

constexpr engine::Color Hex(unsigned rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
}

// The night: backgrounds and panels.
constexpr engine::Color Night = Hex(0x080b14);            // behind everything
constexpr engine::Color Panel = Hex(0x141a2c, 0.92f);     // popup and HUD panels
constexpr engine::Color PanelEdge = Hex(0x2a3350);        // a panel's rim
constexpr engine::Color Backdrop = Hex(0x04060c, 0.72f);  // dims the game behind a popup

// Text.
constexpr engine::Color Text = Hex(0xf4f7ff);       // on dark panels (contrast > 12:1)
constexpr engine::Color TextQuiet = Hex(0xaab4cf);  // secondary lines (> 7:1 on Panel)
constexpr engine::Color TextShadow = Hex(0x000000, 0.6f);

// The hero and what the player steers with: cool cyan and blue.
constexpr engine::Color Hero = Hex(0x7fd1ff);
constexpr engine::Color HeroDeep = Hex(0x2f6fd6);
constexpr engine::Color Control = Hex(0x7fd1ff, 0.55f);  // direction buttons, joystick

// Rewards: coins gold, the key green-gold.
constexpr engine::Color Gold = Hex(0xf5c542);
constexpr engine::Color Key = Hex(0x9dffcf);

// Danger: guards, ninjas, fans, the last seconds of the clock.
constexpr engine::Color Danger = Hex(0xff5a4a);
constexpr engine::Color Warning = Hex(0xffa24a);

// Actions: the main one accented, the others quiet.
constexpr engine::Color Accent = Hex(0xffc640);      // the main button of a screen
constexpr engine::Color AccentText = Hex(0x1a1405);  // text on the accent (> 10:1)
constexpr engine::Color Quiet = Hex(0x2e3a5c);       // other buttons

}  // namespace Palette
