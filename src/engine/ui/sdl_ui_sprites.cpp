#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/resources.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace engine {
namespace {

struct Key {
    std::string path;
    int w = 0;
    int h = 0;
    bool operator<(const Key& o) const {
        if (int c = path.compare(o.path); c != 0) return c < 0;
        if (w != o.w) return w < o.w;
        return h < o.h;
    }
};

// The largest picture, in pixels, that goes into the UI atlas.
constexpr int kAtlasArea = 256 * 256;

struct State {
    std::map<Key, std::unique_ptr<UiSprite>> sprites;
    std::map<std::string, Vec2, std::less<>> nominal;
};

State& S() {
    static auto* s = new State();
    return *s;
}

std::optional<std::filesystem::path> Resolve(std::string_view path, bool& svg) {
    if (!Resources::IsSafePath(path)) return std::nullopt;
    for (const auto& root : Resources::roots()) {
        for (const char* ext : {".svg", ".png"}) {
            std::filesystem::path file = root / (std::string(path) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) {
                svg = std::string_view(ext) == ".svg";
                return file;
            }
        }
    }
    return std::nullopt;
}

SDL_Surface* Load(const std::filesystem::path& file, bool svg, int w, int h) {
    if (!svg || w <= 0 || h <= 0) return IMG_Load(file.string().c_str());
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// A length attribute of the <svg> tag in pixels ("700" or "700px"); 0 when it is missing or in
// other units (left to the decoder, which knows them).
float SvgLength(std::string_view tag, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string_view::npos) return 0.0f;
    const size_t begin = at + key.size();
    const size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) return 0.0f;
    const std::string value(tag.substr(begin, end - begin));
    char* rest = nullptr;
    const float v = std::strtof(value.c_str(), &rest);
    const std::string_view unit(rest);
    // Whole pixels only: the decoder's rounding of a fraction is its own business.
    const bool plain = (unit.empty() || unit == "px") && v > 0.0f && v == std::floor(v);
    return plain ? v : 0.0f;
}

// The size an SVG file declares on its <svg> tag, read without drawing it (drawing the home
// screen's globe at its own size only to learn that size cost more than drawing it for the
// screen); zero when the tag does not say it plainly.
Vec2 SvgDeclaredSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(2048, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t open = head.find("<svg");
    if (open == std::string::npos) return {};
    const size_t close = head.find('>', open);
    if (close == std::string::npos) return {};
    std::string tag = head.substr(open, close - open);
    for (char& c : tag) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return {SvgLength(tag, "width"), SvgLength(tag, "height")};
}

}  // namespace

const UiSprite* UiSprites::Get(std::string_view path, int w, int h) {
    State& s = S();
    Key key{std::string(path), w, h};
    if (auto it = s.sprites.find(key); it != s.sprites.end()) return it->second.get();
    bool svg = false;
    auto file = Resolve(path, svg);
    SDL_Surface* loaded = file ? Load(*file, svg, w, h) : nullptr;
    if (!loaded) {
        spdlog::error("UI picture '{}' cannot be read{}", path, file ? "" : " (no such file)");
        s.sprites.emplace(std::move(key), nullptr);
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            &pixels[static_cast<size_t>(y) * rgba->w * 4],
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    auto sprite = std::make_unique<UiSprite>();
    // A large picture (the home screen's globe and its layers) is drawn from a texture of its
    // own: in the atlas it would crowd the small pictures of every screen onto more pages, and
    // each page is one more draw of every frame.
    if (rgba->w * rgba->h <= kAtlasArea) {
        sprite->region = UiAtlas::Add(rgba->w, rgba->h, pixels.data(), rgba->w * 4);
    }
    sprite->picture =
        std::make_shared<Picture>(rgba->w, rgba->h, std::move(pixels), file->string());
    SDL_FreeSurface(rgba);
    const UiSprite* raw = sprite.get();
    s.sprites.emplace(std::move(key), std::move(sprite));
    return raw;
}

Vec2 UiSprites::NominalSize(std::string_view path) {
    State& s = S();
    if (auto it = s.nominal.find(path); it != s.nominal.end()) return it->second;
    Vec2 size{};
    bool svg = false;
    if (auto file = Resolve(path, svg)) {
        if (svg) size = SvgDeclaredSize(*file);
        if (size.x <= 0.0f || size.y <= 0.0f) {
            size = {};
            if (SDL_Surface* loaded = IMG_Load(file->string().c_str())) {
                size = {static_cast<float>(loaded->w), static_cast<float>(loaded->h)};
                SDL_FreeSurface(loaded);
            }
        }
    }
    s.nominal.emplace(std::string(path), size);
    return size;
}

void UiSprites::Clear() {
    S().sprites.clear();
    S().nominal.clear();
}

}  // namespace engine
