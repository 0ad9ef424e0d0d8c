#include <SDL.h>
#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <SDL_opengl.h>
#endif
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/startup_clock.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/app_state.hpp"
#include "engine/platform/no_session_bus_launch.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/empty_compose_table.hpp"
#include "engine/render/gl_driver_preload.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/atlas.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

Key TranslateKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_p:
            return Key::P;
        case SDLK_h:
            return Key::H;
        case SDLK_b:
            return Key::B;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::Unknown;
    }
}

static_assert(sizeof(UiVertex) == sizeof(SDL_Vertex), "UI vertices are handed to SDL as they are");
static_assert(offsetof(UiVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(UiVertex, u) == offsetof(SDL_Vertex, tex_coord));

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override {
        // Textures hang off the pictures, which may outlive us: the ones still alive after the
        // renderer is gone must not be destroyed again.
        for (SpriteRenderer* r : SpriteRenderer::All()) {
            if (r->sprite) r->sprite->texture.reset();
        }
        for (const auto& page : UiAtlas::pages()) page->texture.reset();
        // Pictures drawn only from their textures here are loaded whole again by a later window;
        // without a window, pictures drawn within the view are loaded at their own size.
        Resources::ForgetPicturesWithoutPixels();
        UiSprites::ForgetPicturesWithoutPixels();
        Resources::SetViewSize(0, 0);
        for (const Spare& spare : _spare) SDL_DestroyTexture(spare.texture);
        _spare.clear();
        *_rendererAlive = false;
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
        for (SDL_GameController* pad : _pads) SDL_GameControllerClose(pad);
        if (_extrasStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (_eventsEarly) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // The game's icon in the title bar and the task switcher (Icons/nightshift, as installed for
    // the desktop menu too). Without it the window keeps the system's default.
    void SetIcon() {
        const auto icon = Resources::LoadPicture(kWindowIcon);
        if (!icon) return;
        auto& pixels = const_cast<std::vector<uint8_t>&>(icon->rgbaTopDown());
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon->width(), icon->height(), 32,
                                               icon->width() * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) return;
        SDL_SetWindowIcon(_window, surface);
        SDL_FreeSurface(surface);
    }

    bool Init(const WindowConfig& config) override {
        // The GL driver loads beside the display's connection. Not sooner: while the loader
        // links a library, every thread that starts, or first meets a thread-local with a
        // destructor, waits for it. SDL's events start before it: they open the session bus's
        // library, which would wait for the whole driver.
        if (GlDriverPreload::Wanted()) {
            NoSessionBusLaunch noLaunch;
            _eventsEarly = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        }
        if (_eventsEarly) _driverLoad.Start();
        bool videoStarted = false;
        {
            NoSessionBusLaunch noLaunch;
            EmptyComposeTable noCompose;
            videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (!videoStarted) {
            spdlog::error("video could not start: {}", SDL_GetError());
            return false;
        }
        std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            spdlog::error("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (GlRendererFirst()) {
            // Opened for GL from the start: SDL's GL renderer would otherwise close the window
            // it is given and open another for GL (which waits for the display to hide, destroy
            // and show a window). It keeps SDL's default depth buffer although nothing is drawn
            // with depth: without one, on the software GL driver under Xvfb at 1080 x 1920, the
            // frames after a popup opened and after going home took 180-430 ms (17-20 with it).
            _driverLoad.Wait();
            _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, config.width, config.height,
                                       flags | SDL_WINDOW_OPENGL);
            if (!_window) spdlog::info("no GL window ({}): another renderer", SDL_GetError());
        }
        if (!_window) {
            _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
        }
        if (!_window) {
            spdlog::error("window could not open: {}", SDL_GetError());
            return false;
        }
        _driverLoad.Wait();
        // Through GLX (SDL's default on X). Through EGL (SDL_VIDEO_X11_FORCE_EGL) the window
        // opens some 20 ms sooner, but Mesa's EGL on X (22.3) sends every frame to the display
        // without shared memory, which costs far more over a level than it saves here.
        // SDL's GL renderer draws with the driver's fixed pipeline rather than its own shaders
        // (SDL_RENDER_OPENGL_SHADERS=1 in the environment brings them back). It compiles all
        // of those at the start, for kinds of picture the game never draws; on the software GL
        // driver they cost 8 MB of memory and a third of a frame's CPU. The pictures look the
        // same either way: the game only modulates RGBA textures by vertex colours.
        SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
        _renderer =
            SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (!_renderer) {
            spdlog::error("renderer could not start: {}", SDL_GetError());
            return false;
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(_renderer, &info) == 0) {
            spdlog::info("drawing with SDL's {} renderer on the {} video driver", info.name,
                         SDL_GetCurrentVideoDriver());
#ifndef __EMSCRIPTEN__
            if (std::string_view(info.name) == "opengl") {
                _fixedPipeline = !SDL_GetHintBoolean(SDL_HINT_RENDER_OPENGL_SHADERS, SDL_TRUE);
                _gl.readPixels = reinterpret_cast<GlCalls::ReadPixels>(
                    SDL_GL_GetProcAddress("glReadPixels"));
                _gl.pixelStorei = reinterpret_cast<GlCalls::PixelStorei>(
                    SDL_GL_GetProcAddress("glPixelStorei"));
                _gl.getError =
                    reinterpret_cast<GlCalls::GetError>(SDL_GL_GetProcAddress("glGetError"));
            }
#endif
            _softwareRenderer = std::string_view(info.name) == "software";
        }
        _fullscreen = config.fullscreen;
        _acceptInput = config.acceptInput;
        _windowSize = {static_cast<float>(config.width), static_cast<float>(config.height)};
        UpdateSize(!config.leaveInputSize);
        return true;
    }

    // Whether SDL's renderer will be its GL one, which it picks first unless told otherwise.
    // The browser's is its GLES one, with a window of its own.
    static bool GlRendererFirst() {
#ifdef __EMSCRIPTEN__
        return false;
#else
        const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        return asked == nullptr || *asked == '\0' || SDL_strcasecmp(asked, "opengl") == 0;
#endif
    }

    // What the first frame does not need waits until it is drawn: the icon (its picture may
    // have been decoded beside the window's opening) and the gamepads (a pad already plugged
    // in is announced then, as one plugged in later is).
    void StartExtras() {
        _extrasStarted = true;
        SetIcon();
        // Gamepads are an extra: without them the game plays on the keyboard and the pointer.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            spdlog::info("no gamepad support: {}", SDL_GetError());
        }
    }

    void PollEvents() override {
        if (!_extrasStarted && _frame > 0) StartExtras();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (!_acceptInput && IsPlayerInput(ev)) {
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                    SetFullscreen(!_fullscreen);
                }
                continue;
            }
            switch (ev.type) {
                case SDL_QUIT:
                    Engine::RequestQuit();
                    break;
                case SDL_WINDOWEVENT:
                    OnWindowEvent(ev.window.event);
                    break;
                case SDL_KEYDOWN:
                    if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                        SetFullscreen(!_fullscreen);
                        break;
                    }
                    if (!ev.key.repeat) Input::QueueKey(TranslateKey(ev.key.keysym.sym), true);
                    break;
                case SDL_KEYUP:
                    Input::QueueKey(TranslateKey(ev.key.keysym.sym), false);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        Input::QueuePointer(InputEvent::Type::PointerDown,
                                            ToPixels(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID &&
                        (ev.motion.state & SDL_BUTTON_LMASK))
                        Input::QueuePointer(InputEvent::Type::PointerMove,
                                            ToPixels(ev.motion.x, ev.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        Input::QueuePointer(InputEvent::Type::PointerUp,
                                            ToPixels(ev.button.x, ev.button.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    auto type = ev.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                                : ev.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                                          : InputEvent::Type::PointerMove;
                    Input::QueuePointer(type, {ev.tfinger.x * _size.x, ev.tfinger.y * _size.y},
                                        static_cast<int>(ev.tfinger.fingerId % 16) + 1);
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                        _pads.push_back(pad);
                        spdlog::info("gamepad connected: {}", SDL_GameControllerName(pad));
                    }
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    if (Key key = PadButtonKey(ev.cbutton.button); key != Key::Unknown) {
                        Input::QueueKey(key, ev.type == SDL_CONTROLLERBUTTONDOWN);
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    ClosePad(ev.cdevice.which);
                    break;
                case SDL_CONTROLLERAXISMOTION:
                    MoveStick(ev.caxis.axis, ev.caxis.value);
                    break;
                case SDL_MOUSEWHEEL:
                    if (ev.wheel.which != SDL_TOUCH_MOUSEID) Wheel(ev.wheel);
                    break;
                default:
                    break;
            }
        }
    }

    void Render() override {
        _stats = {};
        ++_frame;
        // A part of the pixels of a frame drawn earlier for a capture, before this one draws.
        if (_stripesPending) ReadStripe();
        // Nobody sees a minimised or hidden window: drawing it would only cost the battery.
        const uint32_t unseen = SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
        if (!_captureNext && !_readbackWanted && (SDL_GetWindowFlags(_window) & unseen) != 0) {
            return;
        }
        // The game's view; outside it (a landscape window) the bars stay black.
        PixelRect view = Screen::ViewportFor(_size);
        SDL_Rect viewRect{static_cast<int>(view.x), static_cast<int>(view.y),
                          static_cast<int>(view.w), static_cast<int>(view.h)};
        bool bars =
            viewRect.w < static_cast<int>(_size.x) || viewRect.h < static_cast<int>(_size.y);
        Camera* cam = Camera::main();
        Color bg = cam ? cam->background : Color{0, 0, 0, 1};
        // The frame a capture asks for is drawn into a picture of its own and copied to the
        // window; its pixels are then read back from that picture over the next frames, a part
        // a frame, so the frame asked in does not wait for the read (_captureParts: the game
        // reads the whole in the next frame; more parts spread a slow renderer's read).
        const bool intoTarget = _readbackWanted && _captureParts > 0 && StartCaptureTarget();
        if (intoTarget) SDL_SetRenderTarget(_renderer, _captureTarget);
        SDL_RenderSetClipRect(_renderer, nullptr);
        if (bars) {
            // A clear ignores the clip: black all over, then the background in the view.
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
            SDL_RenderClear(_renderer);
            SDL_SetRenderDrawColor(_renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
            SDL_RenderFillRect(_renderer, &viewRect);
            SDL_RenderSetClipRect(_renderer, &viewRect);
        } else {
            SDL_SetRenderDrawColor(_renderer, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
            SDL_RenderClear(_renderer);
        }
        if (cam) DrawSprites(*cam);
        DrawUi(viewRect, bars);
        if (bars) SDL_RenderSetClipRect(_renderer, nullptr);
        if (intoTarget) {
            SDL_SetRenderTarget(_renderer, nullptr);
            SDL_RenderSetClipRect(_renderer, nullptr);
            SDL_RenderCopy(_renderer, _captureTarget, nullptr, nullptr);
            _readbackWanted = false;
            _stripeRow = 0;
            _stripesPending = true;
        }
        if (_captureNext) {
            _captureOk = SaveCapture(_capturePath);
            _captureNext = false;
        }
        if (_readbackWanted) {
            _readbackWanted = false;
            const auto started = std::chrono::steady_clock::now();
            _readbackReady = ReadPixels(_readback, _readbackWidth, _readbackHeight);
            _stats.readbackMs = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
        }
        SDL_RenderPresent(_renderer);
        ++_presents;
        if (_frame % 60 == 0) {
            DropUnusedCopies();
            DropOldSpares();
        }
    }

    void RequestReadback() override { _readbackWanted = true; }
    void SetReadbackParts(int parts) override {
        // A readback under way keeps the parts it started with.
        if (!_stripesPending) _captureParts = std::clamp(parts, 0, 16);
    }
    bool ReadbackPending() const override { return _stripesPending; }
    void FinishReadback() override {
        while (_stripesPending) ReadStripe();
    }

    bool TakeReadback(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (!_readbackReady) return false;
        _readbackReady = false;
        rgba.swap(_readback);
        width = _readbackWidth;
        height = _readbackHeight;
        return true;
    }

    bool CaptureScreen(const std::filesystem::path& file) override {
        // Read back before the next present, which is the only time the pixels are sure.
        _captureNext = true;
        _capturePath = file;
        Render();
        return _captureOk;
    }

    Vec2 screenSize() const override { return _size; }
    bool headless() const override { return false; }
    bool deterministic() const override { return !_acceptInput; }
    uint64_t presentCount() const override { return _presents; }
    Vec2 windowedSize() const override { return _windowSize; }
    RenderStats lastFrameStats() const override { return _stats; }

private:
    // SDL's GL renderer on the fixed pipeline turns texturing off once it has made a texture
    // without noting it (the textured triangles after it came out white), and binds a texture
    // whose filtering is set without noting that either. Around such work what was asked before
    // is drawn first; after it the texture is unbound through SDL, which leaves texturing off
    // and no texture bound, as SDL then believes, so the next textured draw turns it on and
    // binds its own. (Not a draw without a texture: on the software GL driver the first one
    // compiles a pipeline of its own, some 10 ms of the first frame.)
    class TextureWork {
    public:
        explicit TextureWork(SdlBackend& backend, SDL_Texture* texture = nullptr)
            : _renderer(backend._fixedPipeline ? backend._renderer : nullptr), _texture(texture) {
            if (_renderer) SDL_RenderFlush(_renderer);
        }
        TextureWork(const TextureWork&) = delete;
        TextureWork& operator=(const TextureWork&) = delete;
        ~TextureWork() {
            if (!_renderer) return;
            if (_texture) {
                SDL_GL_UnbindTexture(_texture);
                return;
            }
            // No texture came of it (its making failed): the renderer is set right by a draw.
            const SDL_Vertex none[3] = {};
            SDL_RenderGeometry(_renderer, nullptr, none, 3, nullptr, 0);
        }
        // The texture worked on, once it exists.
        void On(SDL_Texture* texture) { _texture = texture; }

    private:
        SDL_Renderer* _renderer;
        SDL_Texture* _texture;
    };

    // The d-pad steers as the arrow keys do; A is Enter; B (back) and Start are Escape, which
    // presses the pause button in play.
    static Key PadButtonKey(uint8_t button) {
        switch (button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                return Key::Left;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                return Key::Right;
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                return Key::Up;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                return Key::Down;
            case SDL_CONTROLLER_BUTTON_A:
                return Key::Enter;
            case SDL_CONTROLLER_BUTTON_B:
                return Key::Escape;
            case SDL_CONTROLLER_BUTTON_START:
                return Key::Escape;
            default:
                return Key::Unknown;
        }
    }

    // The left stick steers the on-screen joystick as a finger would: the game is told its
    // deflection whenever that changes (not on every twitch inside the dead zone).
    void MoveStick(uint8_t axis, int16_t value) {
        if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
            _stickX = value;
        } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
            _stickY = value;
        } else {
            return;
        }
        Vec2 deflection = StickDeflection(_stickX, _stickY);
        if (deflection == _stick) return;
        _stick = deflection;
        Input::QueueStick(deflection);
    }

    // A pad pulled out while its stick was pushed must not leave the hero steered by it.
    void ClosePad(SDL_JoystickID id) {
        for (auto it = _pads.begin(); it != _pads.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
            SDL_GameControllerClose(*it);
            _pads.erase(it);
            break;
        }
        _stickX = _stickY = 0;
        if (_stick != Vec2{}) Input::QueueStick({});
        _stick = {};
    }

    // The wheel over the game's view, in notches (a touchpad gives fractions of one).
    void Wheel(const SDL_MouseWheelEvent& wheel) {
        float sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Vec2 notches{wheel.preciseX * sign, wheel.preciseY * sign};
        if (notches == Vec2{}) return;
        Input::QueueScroll(ToPixels(wheel.mouseX, wheel.mouseY), notches);
    }

    static bool IsPlayerInput(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_MOUSEWHEEL:
                return true;
            default:
                return false;
        }
    }

    static uint8_t ToByte(float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    Vec2 ToPixels(int x, int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        float sx = ww > 0 ? _size.x / static_cast<float>(ww) : 1.0f;
        float sy = wh > 0 ? _size.y / static_cast<float>(wh) : 1.0f;
        return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    }

    void UpdateSize(bool toInput = true) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        _size = {static_cast<float>(w), static_cast<float>(h)};
        if (toInput) Input::SetScreenSize(_size);
        const PixelRect view = Screen::ViewportFor(_size);
        Resources::SetViewSize(static_cast<int>(std::lround(view.w)),
                               static_cast<int>(std::lround(view.h)));
        _reloaded.clear();
    }

    // What a picture's `texture` holds: the texture and the renderer it belongs to, so a
    // picture kept from an earlier window (a resource cache) gets a new one here.
    struct TextureBox {
        SDL_Texture* texture;
        std::shared_ptr<bool> alive;
    };

    // `hasCopies`: a picture's own texture, whose drawn-size copy goes with it. The copies'
    // textures are owned the same way, without that (they are erased from that very map).
    std::shared_ptr<void> Own(SDL_Texture* tex, bool hasCopies = true) {
        std::shared_ptr<bool> alive = _rendererAlive;
        auto* opaque = &_opaque;
        auto* unsent = &_unsent;
        auto* scaled = hasCopies ? &_scaled : nullptr;
        auto* spare = &_spare;
        const uint64_t* frame = &_frame;
        return std::shared_ptr<void>(new TextureBox{tex, alive},
                                     [opaque, unsent, scaled, spare, frame](void* p) {
                                         auto* box = static_cast<TextureBox*>(p);
                                         if (*box->alive) {
                                             opaque->erase(box->texture);
                                             unsent->erase(box->texture);
                                             if (scaled) scaled->erase(box->texture);
                                             KeepSpare(*spare, box->texture, *frame);
                                         }
                                         delete box;
                                     });
    }

    // A big texture let go (a level's map, its drawn-size copy) is kept a little while for the
    // next picture of its size and kind, which the next level's map nearly always is: that one
    // then reuses its memory instead of the driver holding two maps' worth for a while (a
    // software GL driver frees a texture's memory only once its last draw is forgotten, which
    // may be a level later). One of each size and kind at most; dropped when not taken again
    // within kSpareFrames. Only map-sized ones: the home screen's big pictures, let go while a
    // level plays, are not drawn again at that size before they would be dropped.
    struct Spare {
        SDL_Texture* texture;
        int w, h, access;
        uint64_t since;
    };
    static constexpr int kSpareArea = 512 * 512;
    static constexpr uint64_t kSpareFrames = 120;

    static void KeepSpare(std::vector<Spare>& spare, SDL_Texture* tex, uint64_t frame) {
        int w = 0, h = 0, access = 0;
        Uint32 format = 0;
        const bool known = SDL_QueryTexture(tex, &format, &access, &w, &h) == 0;
        const bool kept = known && format == SDL_PIXELFORMAT_RGBA32 && w * h >= kSpareArea &&
                          std::none_of(spare.begin(), spare.end(), [&](const Spare& s) {
                              return s.w == w && s.h == h && s.access == access;
                          });
        if (!kept) {
            SDL_DestroyTexture(tex);
            return;
        }
        spare.push_back({tex, w, h, access, frame});
    }

    SDL_Texture* TakeSpare(int w, int h, int access) {
        for (auto it = _spare.begin(); it != _spare.end(); ++it) {
            if (it->w != w || it->h != h || it->access != access) continue;
            SDL_Texture* tex = it->texture;
            _spare.erase(it);
            return tex;
        }
        return nullptr;
    }

    void DropOldSpares() {
        std::erase_if(_spare, [&](const Spare& s) {
            if (s.since + kSpareFrames >= _frame) return false;
            SDL_DestroyTexture(s.texture);
            return true;
        });
    }

    // Sends rows [first, end) of the picture's pixels to its texture.
    void SendRows(const Picture& picture, SDL_Texture* tex, int first, int end) {
        end = std::min(end, picture.texelHeight());
        if (end <= first) return;
        const int w = picture.texelWidth();
        SDL_Rect area{0, first, w, end - first};
        ++_stats.textureUploads;
        TextureWork work(*this, tex);
        SDL_UpdateTexture(tex, &area,
                          picture.rgbaTopDown().data() + static_cast<size_t>(first) * w * 4, w * 4);
    }

    // Makes the picture's texture; with `sendAll` its pixels go at once, otherwise they are
    // sent a band at a time by PrepareTexture (or all that is left by a draw that comes first).
    SDL_Texture* MakeTexture(const Picture& picture, bool sendAll) {
        // A picture that gave up its pixels for a texture of an earlier window has nothing to
        // make one from here.
        const int w = picture.texelWidth(), h = picture.texelHeight();
        if (w <= 0 || h <= 0 || !picture.hasPixels()) return nullptr;
        TextureWork work(*this);
        SDL_Texture* tex = TakeSpare(w, h, SDL_TEXTUREACCESS_STATIC);
        if (!tex) {
            tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w,
                                    h);
        }
        if (!tex) return nullptr;
        work.On(tex);
        if (sendAll) {
            ++_stats.textureUploads;
            SDL_UpdateTexture(tex, nullptr, picture.rgbaTopDown().data(), w * 4);
        } else {
            _unsent[tex] = 0;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        picture.ClearChangedRows();
        if (IsOpaque(picture)) _opaque.insert(tex);
        picture.texture = Own(tex);
        if (sendAll) AllSent(picture);
        return tex;
    }

    // Every row of the picture is in its texture: a picture that asks for it keeps only what
    // the game reads of its pixels from now on.
    static void AllSent(const Picture& picture) {
        if (picture.keepOnlyDarkMaskWhenDrawn) picture.KeepOnlyDarkMask();
        if (picture.dropPixelsWhenDrawn) picture.DropPixels();
    }

    // Rows of a large picture sent in one step: a quarter of the map picture.
    static constexpr int kBandRows = 400;

    bool PrepareTexture(const Picture& picture) override {
        auto* box = static_cast<TextureBox*>(picture.texture.get());
        if (!box || box->alive != _rendererAlive) {
            // Small pictures go whole at once; a large one's texture is made in this step and
            // its rows sent in the next ones.
            const bool small = picture.texelHeight() <= kBandRows;
            return MakeTexture(picture, small) == nullptr || small;
        }
        auto it = _unsent.find(box->texture);
        if (it == _unsent.end()) {
            // Drawn into since its texture was made (the UI atlas): the changed rows.
            if (picture.changedRowEnd() > picture.changedFirstRow()) {
                SendRows(picture, box->texture, picture.changedFirstRow(), picture.changedRowEnd());
                picture.ClearChangedRows();
            }
            // Its drawn-size copy being made ahead: the next band of it.
            Scaled* ahead = CopyMadeAhead(box->texture);
            if (!ahead) return true;
            CopyBand(box->texture, *ahead);
            return ahead->bandsLeft == 0;
        }
        const int first = it->second;
        SendRows(picture, box->texture, first, first + kBandRows);
        it->second = first + kBandRows;
        if (it->second < picture.texelHeight()) return false;
        _unsent.erase(it);
        AllSent(picture);
        return !StartCopyAhead(picture, box->texture);
    }

    // A large opaque picture's copy at the size it is drawn (AtDrawnSize).
    struct Scaled {
        std::unique_ptr<Picture> copy;  // holds the copy's texture
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
        int bands = 1;      // drawn in this many bands of rows, one a step
        int bandsLeft = 1;  // bands not drawn into it yet
    };

    // In the browser, the first frame that shows the map would make its drawn-size copy and
    // draw it too, the software GL's work of two frames in one. There the copy is made ahead,
    // a band a step, at the size of the game's view, which a map fills (one of another shape
    // or drawn at another size is copied when drawn, as elsewhere).
#ifdef __EMSCRIPTEN__
    static constexpr bool kCopyAhead = true;
#else
    static constexpr bool kCopyAhead = false;
#endif

    bool StartCopyAhead(const Picture& picture, SDL_Texture* tex) {
        if (!kCopyAhead || !_opaque.count(tex)) return false;
        const PixelRect view = Screen::ViewportFor(_size);
        const int pw = static_cast<int>(std::lround(view.w));
        const int ph = static_cast<int>(std::lround(view.h));
        const bool sameShape = static_cast<int64_t>(picture.width()) * ph ==
                               static_cast<int64_t>(picture.height()) * pw;
        if (!sameShape || pw < kLargeCopy || ph < kLargeCopy) return false;
        // Loaded at the view's size already (Picture::drawnWithinView): drawn as it is.
        if (picture.texelWidth() == pw && picture.texelHeight() == ph) return false;
        for (const Scaled& c : _scaled[tex]) {
            if (c.w == pw && c.h == ph) return false;
        }
        Scaled* copy = NewCopy(tex, pw, ph);
        if (!copy) return false;
        // Bands that split both pictures into whole rows, or the copy in one step.
        for (int bands : {4, 3, 2}) {
            if (picture.height() % bands == 0 && ph % bands == 0) {
                copy->bands = copy->bandsLeft = bands;
                break;
            }
        }
        return true;
    }

    Scaled* CopyMadeAhead(SDL_Texture* tex) {
        auto it = _scaled.find(tex);
        if (it == _scaled.end()) return nullptr;
        for (Scaled& c : it->second) {
            if (c.bandsLeft > 0) return &c;
        }
        return nullptr;
    }

    SDL_Texture* TextureOf(const Picture& picture) {
        auto* box = static_cast<TextureBox*>(picture.texture.get());
        if (box && box->alive == _rendererAlive) {
            SDL_Texture* tex = box->texture;
            // Drawn before all its bands were sent: the rest go now.
            if (auto it = _unsent.find(tex); it != _unsent.end()) {
                SendRows(picture, tex, it->second, picture.texelHeight());
                _unsent.erase(it);
                AllSent(picture);
            }
            // Pictures drawn into after they were made (the UI atlas): send the changed rows.
            if (picture.changedRowEnd() > picture.changedFirstRow()) {
                SendRows(picture, tex, picture.changedFirstRow(), picture.changedRowEnd());
                picture.ClearChangedRows();
            }
            return tex;
        }
        return MakeTexture(picture, true);
    }

    // A large opaque picture drawn unturned (the map) is drawn from a copy made at the size it
    // is shown, pixel for pixel: the scaling is done once, not every frame, which on a
    // software renderer at 1080 x 1920 is most of the frame. Made again when the window's
    // size changes.
    static constexpr int kLargeCopy = 256;

    void SetScaleMode(SDL_Texture* tex, SDL_ScaleMode mode) {
        SDL_ScaleMode now = SDL_ScaleModeLinear;
        if (SDL_GetTextureScaleMode(tex, &now) == 0 && now == mode) return;
        TextureWork work(*this, tex);
        SDL_SetTextureScaleMode(tex, mode);
    }

    const Picture* AtDrawnSize(const Picture& picture, float w, float h) {
        if (w < kLargeCopy || h < kLargeCopy) return &picture;
        SDL_Texture* tex = TextureOf(picture);
        if (!tex || !_opaque.count(tex)) return &picture;
        int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
        // Loaded at the size it fills the view at (Picture::drawnWithinView): drawn as it is.
        // The view grew since (a larger window): loaded again for it, once.
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const bool shrunk = tw < picture.width() || th < picture.height();
        if (shrunk && (pw > tw || ph > th) && _reloaded.insert(&picture).second) {
            tex = Reload(picture);
            if (!tex) return &picture;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        }
        if (shrunk && tw == pw && th == ph) {
            SetScaleMode(tex, SDL_ScaleModeNearest);
            return &picture;
        }
        // Copies at other sizes stay until no frame has used them for a while: a sprite
        // earlier in this very frame may be drawing from one.
        for (Scaled& c : _scaled[tex]) {
            if (c.w == pw && c.h == ph) {
                // Made ahead, but drawn before all its bands were: the rest go now.
                while (c.bandsLeft > 0) CopyBand(tex, c);
                c.lastUsed = _frame;
                return c.copy.get();
            }
        }
        Scaled* copy = NewCopy(tex, pw, ph);
        if (!copy) return &picture;
        CopyBand(tex, *copy);
        return copy->copy.get();
    }

    // A drawn-size copy of the texture, with nothing drawn into it yet (one band to draw).
    Scaled* NewCopy(SDL_Texture* tex, int pw, int ph) {
        TextureWork work(*this);
        SDL_Texture* target = TakeSpare(pw, ph, SDL_TEXTUREACCESS_TARGET);
        if (!target) {
            target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                       pw, ph);
        }
        if (!target) return nullptr;
        work.On(target);
        ++_stats.textureUploads;
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
        Scaled s;
        s.copy = std::make_unique<Picture>(0, 0, std::vector<uint8_t>{}, "drawn-size copy");
        s.copy->texture = Own(target, false);
        _opaque.insert(target);
        s.w = pw;
        s.h = ph;
        s.lastUsed = _frame;
        std::vector<Scaled>& copies = _scaled[tex];
        copies.push_back(std::move(s));
        return &copies.back();
    }

    // Draws the copy's next band of the original (the whole of it when it has one band).
    void CopyBand(SDL_Texture* tex, Scaled& c) {
        SDL_Texture* target = static_cast<TextureBox*>(c.copy->texture.get())->texture;
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        SDL_SetRenderTarget(_renderer, target);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SetScaleMode(tex, SDL_ScaleModeLinear);
        if (c.bands <= 1) {
            SDL_RenderCopy(_renderer, tex, nullptr, nullptr);
        } else {
            int sw = 0, sh = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &sw, &sh);
            const int band = c.bands - c.bandsLeft;
            const SDL_Rect from{0, sh / c.bands * band, sw, sh / c.bands};
            const SDL_Rect to{0, c.h / c.bands * band, c.w, c.h / c.bands};
            SDL_RenderCopy(_renderer, tex, &from, &to);
        }
        SDL_SetRenderTarget(_renderer, previous);
        c.bandsLeft = std::max(0, c.bandsLeft - 1);
    }

    // A picture loaded at a smaller view's size, its texture made again from its file as a load
    // would make it now; the old texture goes (null when the file cannot be read: the old
    // texture stays).
    SDL_Texture* Reload(const Picture& picture) {
        auto fresh = Resources::DecodeAgain(picture.path());
        if (!fresh || fresh->width() != picture.width() || fresh->height() != picture.height()) {
            return TextureOf(picture);
        }
        if (!MakeTexture(*fresh, true)) return TextureOf(picture);
        picture.texture = std::move(fresh->texture);
        return TextureOf(picture);
    }

    // Drops the drawn-size copies no frame has used for a second (after a window resize).
    void DropUnusedCopies() {
        constexpr uint64_t kKeepFrames = 60;
        for (auto& [tex, copies] : _scaled) {
            std::erase_if(copies,
                          [&](const Scaled& c) { return c.lastUsed + kKeepFrames < _frame; });
        }
    }

    static bool IsOpaque(const Picture& picture) {
        if (picture.changedRowEnd() > 0 || picture.path() == "ui-atlas") return false;
        return picture.opaque();
    }

    // Sorts the sprites again only when one was added, removed or changed its layer or order.
    void SortSprites() {
        const auto& all = SpriteRenderer::All();
        bool changed = SpriteRenderer::registryVersion() != _sortedVersion;
        if (!changed) {
            for (const SortEntry& e : _drawList) {
                if (e.renderer->sortingLayer != e.layer || e.renderer->sortingOrder != e.order) {
                    changed = true;
                    break;
                }
            }
        }
        if (!changed) return;
        _sortedVersion = SpriteRenderer::registryVersion();
        _drawList.clear();
        for (size_t i = 0; i < all.size(); ++i) {
            _drawList.push_back({all[i], all[i]->sortingLayer, all[i]->sortingOrder, i});
        }
        // Equal keys keep the order they were enabled in (std::sort needs no extra memory).
        std::sort(_drawList.begin(), _drawList.end(), [](const SortEntry& a, const SortEntry& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.serial < b.serial;
        });
    }

    // Every sprite as two triangles; runs of one texture go out in one draw.
    void DrawSprites(const Camera& cam) {
        SortSprites();
        _sprites.Clear();
        PixelRect view = Screen::ViewportFor(_size);
        float pixelsPerUnit = view.h / (cam.orthographicSize * 2.0f);
        for (const SortEntry& entry : _drawList) {
            const SpriteRenderer* r = entry.renderer;
            if (!r->sprite || r->drawnInUi) continue;
            // Kept from an earlier window as its dark mask only: nothing to draw it from here.
            if (!r->sprite->hasPixels() && TextureOf(*r->sprite) == nullptr) continue;
            const Transform& t = r->transform();
            Vec3 scale = t.lossyScale();
            if (scale.x == 0.0f || scale.y == 0.0f) continue;
            float wUnits =
                r->size.x > 0 ? r->size.x : r->sprite->width() / r->sprite->pixelsPerUnit;
            float hUnits =
                r->size.y > 0 ? r->size.y : r->sprite->height() / r->sprite->pixelsPerUnit;
            float w = wUnits * std::fabs(scale.x) * pixelsPerUnit;
            float h = hUnits * std::fabs(scale.y) * pixelsPerUnit;
            Vec2 centre = cam.WorldToScreenPoint(t.position(), _size);
            // Corners about the pivot, y down on screen; a negative scale mirrors the picture.
            float left = -w * r->pivot.x, right = w * (1.0f - r->pivot.x);
            float top = -h * (1.0f - r->pivot.y), bottom = h * r->pivot.y;
            float u0 = scale.x < 0 ? 1.0f : 0.0f, u1 = 1.0f - u0;
            float v0 = scale.y < 0 ? 1.0f : 0.0f, v1 = 1.0f - v0;
            float rad = -t.rotation() * 3.14159265358979f / 180.0f;
            float cs = std::cos(rad), sn = std::sin(rad);
            auto corner = [&](float x, float y) {
                return Vec2{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs};
            };
            const Vec2 p[4] = {corner(left, bottom), corner(left, top), corner(right, top),
                               corner(right, bottom)};
            const Vec2 uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
            MeshBuilder mesh(_sprites);
            mesh.Begin(Affine{}, 1.0f, false, {});
            const Picture* source = r->sprite.get();
            if (rad == 0.0f) source = AtDrawnSize(*source, w, h);
            mesh.Quad(source, p, uv, r->color);
            ++_stats.sprites;
        }
        DrawList(_sprites, nullptr);  // clipped to the view already, when there are bars
    }

    void DrawUi(const SDL_Rect& view, bool bars) {
        UiSystem::BuildDrawList(_ui);
        // The start-up log splits the first frame: up to here the game's own work (layout,
        // pictures and glyphs drawn into the atlas); after it the GL driver's.
        if (!_firstListBuilt) {
            _firstListBuilt = true;
            StartupClock::Mark("draw list");
        }
        _stats.uiTriangles = static_cast<int>(_ui.indices.size() / 3);
        DrawList(_ui, bars ? &view : nullptr);
    }

    // SDL's software renderer takes two triangles that make an upright rectangle for a copy of
    // the picture's part between two opposite corners, mirrored at most: a picture turned a
    // quarter in such a rectangle (an arrow pointing up) would come out mirrored. Those quads
    // have a corner moved a hair off upright here, so that it draws them as the triangles they
    // are. Other renderers draw the list as it is.
    const std::vector<UiVertex>& AsSoftwareDrawsIt(const UiDrawList& list) {
        if (!_softwareRenderer) return list.vertices;
        auto turned = [](const UiVertex& a, const UiVertex& b) {
            return (a.x == b.x && a.y != b.y && a.u != b.u) ||
                   (a.y == b.y && a.x != b.x && a.v != b.v);
        };
        bool copied = false;
        for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
            const int k[3] = {list.indices[i], list.indices[i + 1], list.indices[i + 2]};
            const UiVertex& p = list.vertices[static_cast<size_t>(k[0])];
            const UiVertex& q = list.vertices[static_cast<size_t>(k[1])];
            const UiVertex& r = list.vertices[static_cast<size_t>(k[2])];
            if (!turned(p, q) && !turned(q, r) && !turned(r, p)) continue;
            if (!copied) {
                _softwareVertices.assign(list.vertices.begin(), list.vertices.end());
                copied = true;
            }
            _softwareVertices[static_cast<size_t>(k[0])].x = p.x + 1.0f / 64.0f;
        }
        return copied ? _softwareVertices : list.vertices;
    }

    void DrawList(const UiDrawList& list, const SDL_Rect* view) {
        const std::vector<UiVertex>& drawn = AsSoftwareDrawsIt(list);
        const auto* vertices = reinterpret_cast<const SDL_Vertex*>(drawn.data());
        const int count = static_cast<int>(list.vertices.size());
        bool clipped = false;
        for (const UiBatch& b : list.batches) {
            if (b.indexCount == 0) continue;
            SDL_Texture* tex = b.texture ? TextureOf(*b.texture) : nullptr;
            // A picture kept from an earlier window without its pixels: nothing to draw here.
            if (b.texture && !tex) continue;
            if (b.clipped) {
                SDL_Rect clip{
                    static_cast<int>(std::floor(b.clip.x)), static_cast<int>(std::floor(b.clip.y)),
                    static_cast<int>(std::ceil(b.clip.w)), static_cast<int>(std::ceil(b.clip.h))};
                if (view) SDL_IntersectRect(&clip, view, &clip);
                SDL_RenderSetClipRect(_renderer, &clip);
                clipped = true;
            } else if (clipped) {
                SDL_RenderSetClipRect(_renderer, view);
                clipped = false;
            }
            if (tex && _opaque.count(tex)) {
                // Copied, not blended, unless something in the run is see-through (a fade).
                bool solid = true;
                for (int i = b.firstIndex; i < b.firstIndex + b.indexCount && solid; ++i) {
                    solid = list.vertices[static_cast<size_t>(list.indices[i])].a == 255;
                }
                SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            }
            SDL_RenderGeometry(_renderer, tex, vertices, count, list.indices.data() + b.firstIndex,
                               b.indexCount);
            ++_stats.drawCalls;
        }
        if (clipped) SDL_RenderSetClipRect(_renderer, view);
    }

    void OnWindowEvent(uint8_t event) {
        switch (event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateSize();
                if (!_fullscreen) RememberWindowSize();
                break;
            // A window that only shows a recording plays on whatever has the focus: its
            // frames must meet the recorded input.
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                if (_acceptInput) AppState::SetInBackground(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if (_acceptInput) AppState::SetInBackground(false);
                break;
            default:
                break;
        }
    }

    void SetFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            spdlog::warn("fullscreen could not be {}: {}", on ? "entered" : "left", SDL_GetError());
            return;
        }
        _fullscreen = on;
        UpdateSize();
    }

    void RememberWindowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        if (w > 0 && h > 0) _windowSize = {static_cast<float>(w), static_cast<float>(h)};
    }

    // Makes (or keeps) the picture a capture's frame is drawn into, at the window's size in
    // pixels; false when the renderer cannot draw into one (the frame is then read back whole).
    bool StartCaptureTarget() {
        if (!SDL_RenderTargetSupported(_renderer)) return false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        if (w <= 0 || h <= 0) return false;
        if (_captureTarget && (_captureTargetW != w || _captureTargetH != h)) DropCaptureTarget();
        if (!_captureTarget) {
            TextureWork work(*this);
            _captureTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_TARGET, w, h);
            if (!_captureTarget) return false;
            work.On(_captureTarget);
            // Copied to the window pixel for pixel: no blending, no filtering.
            SDL_SetTextureBlendMode(_captureTarget, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(_captureTarget, SDL_ScaleModeNearest);
            _captureTargetW = w;
            _captureTargetH = h;
        }
        _readback.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        _readbackWidth = w;
        _readbackHeight = h;
        _readbackReady = false;
        return true;
    }

    void DropCaptureTarget() {
        if (_captureTarget) SDL_DestroyTexture(_captureTarget);
        _captureTarget = nullptr;
    }

    // Reads the next part of the capture picture's rows; the last part makes the pixels ready.
    void ReadStripe() {
        const auto started = std::chrono::steady_clock::now();
        const int rowsEach = (_readbackHeight + _captureParts - 1) / _captureParts;
        const int rows = std::min(rowsEach, _readbackHeight - _stripeRow);
        SDL_Rect area{0, _stripeRow, _readbackWidth, rows};
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        SDL_SetRenderTarget(_renderer, _captureTarget);
        uint8_t* into = _readback.data() +
                        static_cast<size_t>(_stripeRow) * static_cast<size_t>(_readbackWidth) * 4;
        const bool ok = rows > 0 && (ReadTargetRows(area, into) ||
                                     SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_BGRA32,
                                                          into, _readbackWidth * 4) == 0);
        SDL_SetRenderTarget(_renderer, previous);
        _stripeRow += rows;
        _stats.readbackMs += std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        if (!ok || _stripeRow >= _readbackHeight) {
            _stripesPending = false;
            _readbackReady = ok;
            if (ok) ReadbackDone();
        }
    }

    // Rows of the capture's picture (the render target now) straight into `into`, where SDL
    // draws with desktop OpenGL: SDL's own read goes through a buffer of its own and a copy of
    // the whole. False where that cannot be done (SDL then reads).
    bool ReadTargetRows(const SDL_Rect& area, uint8_t* into) {
#ifndef __EMSCRIPTEN__
        if (!_gl.readPixels || !_gl.pixelStorei || !_gl.getError) return false;
        // SDL's queued draws reach GL first; its render target is GL's framebuffer then.
        if (SDL_RenderFlush(_renderer) != 0) return false;
        for (int i = 0; i < 8 && _gl.getError() != GL_NO_ERROR; ++i) {
        }
        _gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
        _gl.pixelStorei(GL_PACK_ROW_LENGTH, area.w);
        // A render target's rows are top row first in GL as SDL draws them; BGRA bytes are
        // what the picture holds (ARGB8888).
        _gl.readPixels(area.x, area.y, area.w, area.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                       into);
        return _gl.getError() == GL_NO_ERROR;
#else
        (void)area;
        (void)into;
        return false;
#endif
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
        SDL_GetRendererOutputSize(_renderer, &width, &height);
        if (width <= 0 || height <= 0) return false;
        rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // BGRA in memory is what GL reads back as it stands: no per-pixel conversion here.
        return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_BGRA32, rgba.data(),
                                    width * 4) == 0;
    }

    bool SaveCapture(const std::filesystem::path& file) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                       s->pitch) == 0 &&
                  IMG_SavePNG(s, file.string().c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

    std::vector<SDL_GameController*> _pads;
    int _stickX = 0;
    int _stickY = 0;
    Vec2 _stick{};  // the deflection last handed to the game
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    uint64_t _presents = 0;
    Vec2 _size{540.0f, 960.0f};
    struct SortEntry {
        const SpriteRenderer* renderer;
        int layer;
        int order;
        size_t serial;
    };
    std::vector<SortEntry> _drawList;
    uint64_t _sortedVersion = ~0ull;
    UiDrawList _sprites;
    UiDrawList _ui;
    bool _fullscreen = false;
    bool _acceptInput = true;
    RenderStats _stats;
    std::unordered_set<SDL_Texture*> _opaque;  // textures of pictures with no transparent pixel
    // Pictures loaded again for a view that grew (AtDrawnSize): once each, however it is drawn.
    std::unordered_set<const Picture*> _reloaded;
    std::unordered_map<SDL_Texture*, int> _unsent;  // textures being filled: the next row to send
    std::unordered_map<SDL_Texture*, std::vector<Scaled>> _scaled;  // by the original's texture
    std::vector<Spare> _spare;  // big textures let go, for the next picture of their size
    uint64_t _frame = 0;
    GlDriverPreload _driverLoad;
    bool _eventsEarly = false;
    bool _extrasStarted = false;
    bool _fixedPipeline = false;  // SDL's GL renderer without its shaders (see TextureWork)
    bool _softwareRenderer = false;         // SDL's own, without GL (see AsSoftwareDrawsIt)
    std::vector<UiVertex> _softwareVertices;  // the list's corners as the software one gets them
    bool _firstListBuilt = false;
    Vec2 _windowSize{};
    std::shared_ptr<bool> _rendererAlive = std::make_shared<bool>(true);
    bool _captureNext = false;
    bool _captureOk = false;
    std::filesystem::path _capturePath;
    bool _readbackWanted = false;
    bool _readbackReady = false;
#ifndef __EMSCRIPTEN__
    // The GL calls a capture's read makes itself (null unless SDL draws with desktop OpenGL).
    struct GlCalls {
        using ReadPixels = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
        using PixelStorei = void(APIENTRY*)(GLenum, GLint);
        using GetError = GLenum(APIENTRY*)();
        ReadPixels readPixels = nullptr;
        PixelStorei pixelStorei = nullptr;
        GetError getError = nullptr;
    } _gl;
#endif
    // A capture's frame, drawn into its own picture and read back in _captureParts parts (none:
    // read whole before it is shown).
    int _captureParts = 1;
    SDL_Texture* _captureTarget = nullptr;
    int _captureTargetW = 0;
    int _captureTargetH = 0;
    bool _stripesPending = false;
    int _stripeRow = 0;
    std::vector<uint8_t> _readback;
    int _readbackWidth = 0;
    int _readbackHeight = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace engine
