#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/picture_header.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"
#include "engine/ui/ui_sprites.hpp"

// The web build may have no threads: nothing is drawn ahead there.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include "engine/platform/load_threads.hpp"
#define NIGHTSHIFT_UI_DRAW_AHEAD 1
#endif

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

// A picture drawn into memory, off the main thread where it is drawn ahead.
struct Drawn {
    std::vector<uint8_t> pixels;  // RGBA, rows top-down
    std::vector<uint8_t> alpha;   // its alpha, for touch tests
    int width = 0, height = 0;
};

struct State {
    std::map<Key, std::shared_ptr<UiSprite>> sprites;
    bool hooked = false;
    std::map<std::string, Vec2, std::less<>> nominal;
    // The scene each picture drawn alone was drawn in, and those a scene change let go, by
    // the scene that drew them: they are what that scene's first frame draws when it comes
    // again.
    std::map<Key, std::string> drawnIn;
    std::map<Key, std::string> letGo;
    // Drawn again ahead for the scene named: on a load thread, then its texture readied a
    // step a frame on the main thread.
    struct Ahead {
        std::string scene;
        std::shared_future<std::shared_ptr<Drawn>> drawn;
        std::shared_ptr<UiSprite> sprite;  // once drawn
        bool ready = false;                // its texture made and filled
    };
    std::map<Key, Ahead> ahead;
    bool frameHooked = false;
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
// naming it. Safe on any thread.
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

// The picture file drawn at w x h (an SVG; anything else at its own size) into memory; null
// when it cannot be read. Safe on any thread.
std::shared_ptr<Drawn> Draw(const std::filesystem::path& file, bool svg, int w, int h) {
    SDL_Surface* loaded = Load(file, svg, w, h);
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto drawn = std::make_shared<Drawn>();
    drawn->width = rgba->w;
    drawn->height = rgba->h;
    // Rows copied onto the end (not into a vector sized at once, which the web build's code
    // sets to zero a byte at a time first).
    std::vector<uint8_t>& pixels = drawn->pixels;
    pixels.reserve(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        pixels.insert(pixels.end(), row, row + static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    const size_t count = pixels.size() / 4;
    drawn->alpha.reserve(count);
    uint8_t block[1024];
    for (size_t i = 0; i < count;) {
        const size_t n = std::min(sizeof block, count - i);
        for (size_t k = 0; k < n; ++k) block[k] = pixels[(i + k) * 4 + 3];
        drawn->alpha.insert(drawn->alpha.end(), block, block + n);
        i += n;
    }
    return drawn;
}

// What a drawing waited for gave; null when it could not be drawn or the load threads stopped
// before it (the game is closing).
std::shared_ptr<Drawn> Wait(const std::shared_future<std::shared_ptr<Drawn>>& drawn) {
    try {
        return drawn.get();
    } catch (const std::future_error&) {
        return nullptr;
    }
}

// The sprite of a picture drawn from `file`: a place in the atlas, or a picture of its own.
std::shared_ptr<UiSprite> MakeSprite(Drawn& drawn, const std::filesystem::path& file) {
    auto sprite = std::make_shared<UiSprite>();
    // A large picture (the home screen's globe and its layers) is drawn from a texture of its
    // own: in the atlas it would crowd the small pictures of every screen onto more pages, and
    // each page is one more draw of every frame.
    if (drawn.width * drawn.height <= kAtlasArea) {
        sprite->region =
            UiAtlas::Add(drawn.width, drawn.height, drawn.pixels.data(), drawn.width * 4);
    }
    sprite->width = drawn.width;
    sprite->height = drawn.height;
    sprite->alpha = std::move(drawn.alpha);
    if (!sprite->region.page) {
        auto picture = std::make_shared<Picture>(drawn.width, drawn.height, std::move(drawn.pixels),
                                                 file.string());
        picture->dropPixelsWhenDrawn = true;
        sprite->picture = std::move(picture);
    }
    return sprite;
}

// The sprite drawn ahead for this key, waiting for its drawing if it is still going on; null
// when there is none (or it could not be drawn).
std::shared_ptr<UiSprite> TakeDrawnAhead(State& s, const Key& key,
                                         const std::filesystem::path& file) {
    auto it = s.ahead.find(key);
    if (it == s.ahead.end()) return nullptr;
    State::Ahead ahead = std::move(it->second);
    s.ahead.erase(it);
    if (ahead.sprite) return ahead.sprite;
    std::shared_ptr<Drawn> drawn = Wait(ahead.drawn);
    return drawn ? MakeSprite(*drawn, file) : nullptr;
}

#ifdef NIGHTSHIFT_UI_DRAW_AHEAD
// Start of each frame: the pictures drawn ahead that are done get their sprites, and one step
// of readying a texture is taken (a texture made, a band of its rows sent), so the frames
// before the scene that draws them stay short too.
void ReadyDrawnAhead() {
    bool stepped = false;
    for (auto& [key, ahead] : S().ahead) {
        if (!ahead.sprite) {
            if (ahead.drawn.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                continue;
            }
            std::shared_ptr<Drawn> drawn = Wait(ahead.drawn);
            bool svg = false;
            auto file = Resolve(key.path, svg);
            if (!drawn || !file) continue;  // drawn when asked for, as without drawing ahead
            ahead.sprite = MakeSprite(*drawn, *file);
            ahead.drawn = {};
        }
        if (ahead.ready || stepped || !ahead.sprite->picture) continue;
        Backend* backend = Backend::current();
        ahead.ready = !backend || backend->PrepareTexture(*ahead.sprite->picture);
        stepped = true;
    }
}
#endif

}  // namespace

std::shared_ptr<const UiSprite> UiSprites::GetInTime(std::string_view path, int w, int h,
                                                     bool& later) {
    later = false;
    if (!SpreadWork::on() || Time::frameCount() <= 1) return Get(path, w, h);
    const Key key{std::string(path), w, h};
    if (auto it = S().sprites.find(key); it != S().sprites.end()) return it->second;
    // Drawn ahead already: no drawing of this frame's.
    if (S().ahead.count(key)) return Get(path, w, h);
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
    std::shared_ptr<UiSprite> sprite = file ? TakeDrawnAhead(s, key, *file) : nullptr;
    if (!sprite && file) {
        if (std::shared_ptr<Drawn> drawn = Draw(*file, svg, w, h))
            sprite = MakeSprite(*drawn, *file);
    }
    if (!sprite) {
        spdlog::error("UI picture '{}' cannot be read{}", path, file ? "" : " (no such file)");
        s.sprites.emplace(std::move(key), nullptr);
        return nullptr;
    }
    if (sprite->picture) s.drawnIn[key] = SceneManager::ActiveSceneName();
    s.sprites.emplace(std::move(key), sprite);
    return sprite;
}

void UiSprites::DrawAhead(std::string_view scene) {
#ifdef NIGHTSHIFT_UI_DRAW_AHEAD
    if (!Resources::backgroundLoading()) return;
    State& s = S();
    if (!s.frameHooked) {
        s.frameHooked = true;
        Engine::AddHook(Phase::Events, [] { ReadyDrawnAhead(); });
    }
    for (const auto& [key, drewIt] : s.letGo) {
        if (drewIt != scene || s.sprites.count(key) || s.ahead.count(key)) continue;
        bool svg = false;
        auto file = Resolve(key.path, svg);
        if (!file) continue;
        auto drawn = RunOnLoadThread(
            [file = *file, svg, w = key.w, h = key.h] { return Draw(file, svg, w, h); });
        s.ahead.emplace(key, State::Ahead{std::string(scene), drawn.share(), nullptr, false});
    }
#else
    (void)scene;
#endif
}

void UiSprites::DropDrawnAhead() {
    S().ahead.clear();
}

size_t UiSprites::drawnAheadCount() {
    return S().ahead.size();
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
    State& s = S();
    std::erase_if(s.sprites, [&s](const auto& entry) {
        const auto& sprite = entry.second;
        if (!sprite || sprite->region.page || sprite.use_count() != 1) return false;
        if (auto it = s.drawnIn.find(entry.first); it != s.drawnIn.end()) {
            s.letGo[entry.first] = std::move(it->second);
            s.drawnIn.erase(it);
        }
        return true;
    });
    // Drawn ahead for a scene that did not come: not needed now.
    const std::string& now = SceneManager::ActiveSceneName();
    std::erase_if(s.ahead, [&now](const auto& entry) { return entry.second.scene != now; });
}

void UiSprites::ForgetPicturesWithoutPixels() {
    State& s = S();
    std::erase_if(s.sprites, [&s](const auto& entry) {
        const bool forgotten =
            entry.second && entry.second->picture && !entry.second->picture->hasPixels();
        if (forgotten) s.drawnIn.erase(entry.first);
        return forgotten;
    });
    // Textures readied ahead went with the window too.
    s.ahead.clear();
}

void UiSprites::Clear() {
    State& s = S();
    s.sprites.clear();
    s.nominal.clear();
    s.drawnIn.clear();
    s.letGo.clear();
    s.ahead.clear();
}

}  // namespace engine
