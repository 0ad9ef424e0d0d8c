<<<<<<< HEAD
// The game's colours, in one place. Code takes them from here (palette::Color), and so do the
// pictures: every assets/Sprites/*.svg.in names them as @name@, and the build writes the .svg
// with the values below. Change a colour here and both follow.
//
// One entry a line, exactly `inline constexpr Rgb name = 0xRRGGBB;`: the build reads them.
#pragma once

#include <cstdint>

#include "engine/core/math.hpp"

namespace palette {

using Rgb = uint32_t;

// The hero: cool cyan and blue.
inline constexpr Rgb heroBlue = 0x3F8CFF;
inline constexpr Rgb heroCyan = 0x7FE8FF;
inline constexpr Rgb heroDeep = 0x143A78;
// Coins and the key: gold; the key glows green.
inline constexpr Rgb coinGold = 0xFFC83D;
inline constexpr Rgb coinDeep = 0xA8741A;
inline constexpr Rgb keyGlow = 0x6BFF9E;
// Every danger: warm red and orange rims (drawn dashed or toothed, never by colour alone).
inline constexpr Rgb dangerRed = 0xFF3B30;
inline constexpr Rgb dangerOrange = 0xFF8A1F;
inline constexpr Rgb dangerEmber = 0xFFB347;
inline constexpr Rgb dangerDeep = 0x5A1208;
// Guards' bodies: dark, so the warm rim carries the meaning.
inline constexpr Rgb guardCoat = 0x3A1E1A;
inline constexpr Rgb guardCoatOrange = 0x4A2A12;
inline constexpr Rgb guardCoatWhite = 0x4A4A50;
inline constexpr Rgb guardSkin = 0xE0B08A;
inline constexpr Rgb ninjaCloth = 0x1A1118;
inline constexpr Rgb torchLight = 0xFFF3C4;
// Steel of blades and tools.
inline constexpr Rgb steelLight = 0xD4DAE2;
inline constexpr Rgb steelDark = 0x5E6878;
inline constexpr Rgb steelEdge = 0x262C36;
inline constexpr Rgb woodHandle = 0x8A5A32;
// Skills: the aiming marks and the highlight.
inline constexpr Rgb aimMark = 0x7FFFD4;
inline constexpr Rgb aimHighlight = 0xFFFFFF;
// Floor markings: light and low in contrast, never near black.
inline constexpr Rgb hazardStripe = 0xC9A227;
inline constexpr Rgb crackLine = 0x4A4640;
inline constexpr Rgb scorch = 0x2E241E;

// `rgb` as an engine colour with alpha `a`.
constexpr engine::Color Color(Rgb rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

}  // namespace palette
=======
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
>>>>>>> main
