#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/picture.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

struct UiSprite;

// A UI picture. Its picture is a UI resource drawn at the size it is shown (SetSprite, an SVG
// path), or a picture given as it is (`picture`); with neither it is a flat colour.
//
// - Simple: the picture fills the rectangle (keeping its shape with `preserveAspect`).
// - Sliced: the picture's corners (`border`, canvas units: left, bottom, right, top) keep their
//   size and the edges and middle stretch: rounded panels of any size from one picture.
// - Filled: only `fillAmount` (0..1) of it is drawn, across (from the left), up (from the
//   bottom) or round (clockwise from the top), for bars and countdowns.
//
// With `alphaHitTestMinimumThreshold` above 0, only points whose picture alpha reaches it
// take touches (a round button's transparent corners do not press it).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Type type = Type::Simple;
    std::shared_ptr<const Picture> picture;
    struct Border {
        float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    } border;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    float alphaHitTestMinimumThreshold = 0.0f;

    // The UI picture at `path` ("Sprites/UI/button"); "" for none.
    void SetSprite(std::string_view path);
    const std::string& sprite() const { return _spritePath; }
    // Sets the rect transform's size to the picture's own size (an SVG's width and height).
    void SetNativeSize();

    void Populate(MeshBuilder& mesh, const Rect& rect) override;
    bool HitTest(Vec2 local, const Rect& rect) const override;

private:
    // The picture to draw at this size, drawn at that size if it comes from a path; null with
    // `later` set when it is left for a later frame (UiSprites::GetInTime).
    const UiSprite* SpriteFor(const Rect& rect, bool& later);
    Rect DrawRect(const Rect& rect) const;
    std::string _spritePath;
    std::shared_ptr<const UiSprite> _sprite;
    int _spriteW = -1;
    int _spriteH = -1;
};

// A picture drawn as it is, with the part of it to show (`uvRect`, 0..1 of the picture, y up).
class RawImage : public Graphic {
public:
    std::shared_ptr<const Picture> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Populate(MeshBuilder& mesh, const Rect& rect) override;
};

}  // namespace engine
