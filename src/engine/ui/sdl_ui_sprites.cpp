#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/picture_header.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/core/time.hpp"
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
    std::map<Key, std::shared_ptr<UiSprite>> sprites;
    bool hooked = false;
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

// A picture too large for the game is refused before it is decoded or rendered, with a line
// naming it.
SDL_Surface* Load(const std::filesystem::path& file, bool svg, int w, int h) {
    const bool ownSize = !svg || w <= 0 || h <= 0;
    if (const auto refused = ownSize ? RefusedPictureSize(file) : RefusedRenderSize(file, w, h)) {
        spdlog::error("{}", *refused);
        return nullptr;
    }
    if (ownSize) return IMG_Load(file.string().c_str());
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

}  // namespace

std::shared_ptr<const UiSprite> UiSprites::GetInTime(std::string_view path, int w, int h,
                                                     bool& later) {
    later = false;
    if (!SpreadWork::on() || Time::frameCount() <= 1) return Get(path, w, h);
    if (auto it = S().sprites.find(Key{std::string(path), w, h}); it != S().sprites.end()) {
        return it->second;
    }
    if (!SpreadWork::HasTime(true)) {
        SpreadWork::LeftWaiting();
        later = true;
        return nullptr;
    }
    SpreadWork::Piece piece;
    return Get(path, w, h);
}

std::shared_ptr<const UiSprite> UiSprites::Get(std::string_view path, int w, int h) {
    State& s = S();
    if (!s.hooked) {
        s.hooked = true;
        SceneManager::AddUnloadHook([] { UiSprites::ReleaseUnused(); });
    }
    Key key{std::string(path), w, h};
    if (auto it = s.sprites.find(key); it != s.sprites.end()) return it->second;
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
    // Rows copied onto the end (not into a vector sized at once, which the web build's code
    // sets to zero a byte at a time first).
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        pixels.insert(pixels.end(), row, row + static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    auto sprite = std::make_shared<UiSprite>();
    // A large picture (the home screen's globe and its layers) is drawn from a texture of its
    // own: in the atlas it would crowd the small pictures of every screen onto more pages, and
    // each page is one more draw of every frame.
    if (rgba->w * rgba->h <= kAtlasArea) {
        sprite->region = UiAtlas::Add(rgba->w, rgba->h, pixels.data(), rgba->w * 4);
    }
    sprite->width = rgba->w;
    sprite->height = rgba->h;
    const size_t count = pixels.size() / 4;
    sprite->alpha.reserve(count);
    uint8_t block[1024];
    for (size_t i = 0; i < count;) {
        const size_t n = std::min(sizeof block, count - i);
        for (size_t k = 0; k < n; ++k) block[k] = pixels[(i + k) * 4 + 3];
        sprite->alpha.insert(sprite->alpha.end(), block, block + n);
        i += n;
    }
    if (!sprite->region.page) {
        auto picture =
            std::make_shared<Picture>(rgba->w, rgba->h, std::move(pixels), file->string());
        picture->dropPixelsWhenDrawn = true;
        sprite->picture = std::move(picture);
    }
    SDL_FreeSurface(rgba);
    s.sprites.emplace(std::move(key), sprite);
    return sprite;
}

Vec2 UiSprites::NominalSize(std::string_view path) {
    State& s = S();
    if (auto it = s.nominal.find(path); it != s.nominal.end()) return it->second;
    Vec2 size{};
    bool svg = false;
    if (auto file = Resolve(path, svg)) {
        // Read from the header where there is one: an SVG is not drawn only to learn its size
        // (drawing the home screen's globe at its own size cost more than drawing it for the
        // screen).
        if (const auto refused = RefusedPictureSize(*file)) {
            spdlog::error("{}", *refused);
        } else if (const auto header = ReadPictureHeader(*file)) {
            size = {static_cast<float>(header->width), static_cast<float>(header->height)};
        } else if (SDL_Surface* loaded = IMG_Load(file->string().c_str())) {
            size = {static_cast<float>(loaded->w), static_cast<float>(loaded->h)};
            SDL_FreeSurface(loaded);
        }
    }
    s.nominal.emplace(std::string(path), size);
    return size;
}

void UiSprites::ReleaseUnused() {
    std::erase_if(S().sprites, [](const auto& entry) {
        const auto& sprite = entry.second;
        return sprite && !sprite->region.page && sprite.use_count() == 1;
    });
}

void UiSprites::ForgetPicturesWithoutPixels() {
    std::erase_if(S().sprites, [](const auto& entry) {
        return entry.second && entry.second->picture && !entry.second->picture->hasPixels();
    });
}

void UiSprites::Clear() {
    S().sprites.clear();
    S().nominal.clear();
}

}  // namespace engine
