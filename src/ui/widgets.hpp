// The pieces every screen and popup is built from, in the game's one look: rounded panels of
// one corner radius, text in two faces (a bold display face for titles and numbers, a readable
// one for sentences), the accent colour for a screen's main action and a quieter one for the
// others, icons of one stroke weight. Sizes are canvas units of the 1080 x 1920 screen.
#pragma once

#include <functional>
#include <string_view>

#include "common/palette.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace widgets {

inline constexpr const char* kDisplayFont = "Fonts/Comfortaa-Bold";
inline constexpr const char* kBodyFont = "Fonts/Lato-Regular";
inline constexpr float kCorner = 32.0f;
// The smallest touch target, and the height of a screen's main button.
inline constexpr float kTouch = 128.0f;
inline constexpr float kMainButtonHeight = 200.0f;

enum class Look { Main, Quiet, Danger };

// A UI object under `parent` with a rect transform.
engine::GameObject* Node(engine::GameObject& parent, const char* name);
engine::RectTransform* RectOf(engine::GameObject& object);

// Places the object at `anchor` of its parent, its centre `at` from there, `size` big.
void Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 at, engine::Vec2 size);
// Stretches the object over its parent, inset by `margin` on every side.
void Fill(engine::GameObject& object, float margin = 0.0f);

// A rounded panel (sliced picture) in `color`.
engine::Image* Panel(engine::GameObject& parent, const char* name, engine::Color color);
// A flat rectangle in `color` (backdrops, bars).
engine::Image* Flat(engine::GameObject& parent, const char* name, engine::Color color);
// A picture at `sprite` ("Sprites/UI/Icons/home"), tinted.
engine::Image* Picture(engine::GameObject& parent, const char* name, std::string_view sprite,
                       engine::Color color = Palette::Text);
// A label. Display labels use the bold face.
engine::Text* Label(engine::GameObject& parent, const char* name, std::string_view text, float size,
                    engine::Color color = Palette::Text, bool display = true);

// A button: a rounded panel in the look's colour, an optional icon and caption, pressing in
// to 0.92 while held. `onClick` runs on a click (press and release on it).
struct ButtonParts {
    engine::Button* button = nullptr;
    engine::Image* background = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* caption = nullptr;
};
ButtonParts MakeButton(engine::GameObject& parent, const char* name, std::string_view caption,
                       std::string_view icon, Look look, std::function<void()> onClick);

// The canvas-unit centre of `object` in window pixels (where a finger presses it).
engine::Vec2 ScreenCentre(engine::GameObject& object);

}  // namespace widgets
