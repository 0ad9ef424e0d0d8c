// The game's colours, by meaning, in one place. Code takes them from here; so do the pictures:
// every assets/Sprites/*.svg.in names a colour as @Name@, and the build writes the .svg with the
// value below (cmake/palette_pictures.cmake; alpha is the picture's own business there). Change
// a colour here and both follow.
//
// The build reads the lines of the form `constexpr engine::Color Name = Hex(0xrrggbb...`: keep
// one colour a line in that form.
#pragma once

#include "engine/core/math.hpp"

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
// The direction buttons over the floor: a faint disc and a lighter rim and arrow at rest (what
// lies under them shows through), a fuller disc while a finger holds one.
constexpr engine::Color ControlRest = Hex(0x1c2a44, 0.22f);
constexpr engine::Color ControlMarkRest = Hex(0x7fd1ff, 0.5f);
constexpr engine::Color ControlPressed = Hex(0x2f6fd6, 0.5f);

// Rewards: coins gold, the key green-gold.
constexpr engine::Color Gold = Hex(0xf5c542);
constexpr engine::Color Key = Hex(0x9dffcf);

// Danger: guards, ninjas, fans, the last seconds of the clock. A danger's rim is warm and
// toothed (dashed), so it does not rest on colour alone.
constexpr engine::Color Danger = Hex(0xff5a4a);
constexpr engine::Color Warning = Hex(0xffa24a);
constexpr engine::Color DangerEmber = Hex(0xffc070);  // the flame's heart, embers
constexpr engine::Color DangerDeep = Hex(0x5a1208);   // shadowed side of a warm part
// Guards' bodies are dark, so the warm rim carries the meaning.
constexpr engine::Color GuardCoat = Hex(0x3a1e1a);
constexpr engine::Color GuardCoatOrange = Hex(0x4a2a12);
constexpr engine::Color GuardCoatWhite = Hex(0x4a4a50);
constexpr engine::Color GuardSkin = Hex(0xe0b08a);
constexpr engine::Color NinjaCloth = Hex(0x1a1118);
constexpr engine::Color TorchLight = Hex(0xfff3c4);
// Steel of blades and tools.
constexpr engine::Color SteelLight = Hex(0xd4dae2);
constexpr engine::Color SteelDark = Hex(0x5e6878);
constexpr engine::Color SteelEdge = Hex(0x262c36);
constexpr engine::Color WoodHandle = Hex(0x8a5a32);

// The skills: target marks and the keyboard's highlight; the coating over the map while aimed.
constexpr engine::Color AimMark = Hex(0x7fffd4);
constexpr engine::Color AimHighlight = Hex(0xffffff);
constexpr engine::Color Coating = Hex(0x33405f, 0.75f);

// Floor markings: light and low in contrast, never near black (only walls are).
constexpr engine::Color HazardStripe = Hex(0xc9a227);
constexpr engine::Color CrackLine = Hex(0xd8d0c0);
constexpr engine::Color Scorch = Hex(0x2e241e);

// Actions: the main one accented, the others quiet.
constexpr engine::Color Accent = Hex(0xffc640);      // the main button of a screen
constexpr engine::Color AccentText = Hex(0x1a1405);  // text on the accent (> 10:1)
constexpr engine::Color Quiet = Hex(0x2e3a5c);       // other buttons

}  // namespace Palette
