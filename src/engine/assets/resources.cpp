#include "engine/assets/resources.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/spread_work.hpp"
#include "engine/platform/install_folder.hpp"
#include "engine/platform/memory.hpp"

// The web build may have no threads: there, a load in the background is made a part a frame.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <future>

#include "engine/platform/load_threads.hpp"
#define NIGHTSHIFT_LOAD_THREADS 1
#endif

namespace engine {
namespace {

// An installed game reads the assets installed beside it; from its build tree, the generated
// assets and then the shipped ones in the source tree.
std::vector<std::filesystem::path> DefaultRoots() {
    if (const auto installed = InstalledDataFolder(); !installed.empty()) {
        return {installed / "assets"};
    }
    return {NIGHTSHIFT_BUILD_ASSETS, NIGHTSHIFT_SOURCE_ASSETS};
}

// Frames after a scene change by which its start is over (two seconds at 60 Hz).
constexpr int kFramesToSettle = 120;

using PictureRequest = ResourceRequest<std::shared_ptr<const Picture>>;

// A picture being decoded in the background (on a load thread, or where there are none a part
// a frame), then readied for drawing on the main thread, and the requests waiting for it.
struct PendingPicture {
    std::string path;
    std::filesystem::path file;
#ifdef NIGHTSHIFT_LOAD_THREADS
    std::future<std::shared_ptr<Picture>> decoded;
#endif
    std::unique_ptr<Resources::PictureWork> work;  // made a part a frame (else on a thread)
    bool isDecoded = false;
    std::shared_ptr<Picture> picture;  // once decoded (null: it could not be)
    std::vector<std::shared_ptr<PictureRequest>> requests;
};

// Main-thread time a frame gives to readying decoded pictures for drawing (at least one step
// is taken every frame, however long it is).
constexpr double kFinishBudgetMs = 3.0;
// Main-thread time a frame gives to making pictures a part at a time (at least one part).
constexpr double kWorkBudgetMs = 6.0;

// A kind of picture file the game makes itself (AddPictureKind).
struct PictureKind {
    std::string extension;
    Resources::PictureMaker make;
    Resources::PictureWorkMaker work;
};

double MsSince(std::chrono::steady_clock::time_point began) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
        .count();
}

struct State {
    std::vector<std::filesystem::path> roots = DefaultRoots();
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
    bool background = false;
    bool hooked = false;
    int framesToTrim = 0;  // frames until the memory a scene's start freed is given back
    // Picture kinds the game adds (AddPictureKind), after PNG and SVG.
    std::vector<PictureKind> kinds;
    Resources::PictureFinisher finisher = nullptr;
    std::vector<PendingPicture> pending;
#ifdef NIGHTSHIFT_LOAD_THREADS
    bool partAFrame = false;
#else
    bool partAFrame = true;
#endif
};

State& S() {
    static State s;
    return s;
}

std::shared_ptr<const Picture> Remember(const std::string& path, const std::filesystem::path& file,
                                        std::shared_ptr<Picture> picture) {
    if (!picture) {
        spdlog::error("picture '{}' could not be decoded", file.string());
        return nullptr;
    }
    S().pictures.emplace(path, picture);
    return picture;
}

// The picture made a part a frame is whole: it is taken from its work.
void TakeWork(PendingPicture& p) {
    p.picture = p.work->Take();
    p.work.reset();
    p.isDecoded = true;
}

// Waits for (or, made a part a frame, finishes making) the picture.
void TakeDecoded(PendingPicture& p) {
    if (p.isDecoded) return;
    if (p.work) {
        while (!p.work->Step()) {
        }
        TakeWork(p);
        return;
    }
#ifdef NIGHTSHIFT_LOAD_THREADS
    p.picture = p.decoded.get();
#endif
    p.isDecoded = true;
}

// Whether the picture is decoded by now; made a part a frame, a part of it is made within the
// frame's budget (`stepped`: whether a part was made this frame already).
bool DecodedByNow(PendingPicture& p, std::chrono::steady_clock::time_point began, bool& stepped) {
    if (p.isDecoded) return true;
    if (p.work) {
        bool done = false;
        // The frame's other spread-out work shares the time (SpreadWork), but a part is made
        // every frame, so the picture always comes.
        while (!done && (!stepped || (MsSince(began) < kWorkBudgetMs && SpreadWork::HasTime()))) {
            stepped = true;
            SpreadWork::Piece piece;
            done = p.work->Step();
        }
        // Taken here: a work asked for another step once whole would start over.
        if (done) TakeWork(p);
        return done;
    }
#ifdef NIGHTSHIFT_LOAD_THREADS
    if (p.decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
#endif
    TakeDecoded(p);
    return true;
}

// Hands a decoded picture to the cache and its requests. On the main thread only.
void Finish(PendingPicture& p) {
    TakeDecoded(p);
    auto picture = Remember(p.path, p.file, std::move(p.picture));
    // A picture that cannot be read fails, as when loaded at once.
    for (auto& request : p.requests) {
        if (picture) {
            request->Complete(picture);
        } else {
            request->Fail();
        }
    }
}

// Start of each frame: the decodes that are done are readied for drawing (their textures made
// and filled a part at a time, within the frame's budget) and then finished; the rest go on.
void FinishReadyLoads(State& state) {
    auto& pending = state.pending;
    if (pending.empty()) return;
    const auto began = std::chrono::steady_clock::now();
    bool made = false;
    bool readied = false;
    for (size_t i = 0; i < pending.size();) {
        PendingPicture& p = pending[i];
        if (!DecodedByNow(p, began, made)) {
            ++i;
            continue;
        }
        if (p.picture && S().finisher) {
            if (readied && MsSince(began) >= kFinishBudgetMs) {
                ++i;
                continue;
            }
            readied = true;
            SpreadWork::Piece piece;
            if (!S().finisher(*p.picture)) {
                ++i;
                continue;
            }
        }
        PendingPicture done = std::move(p);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        Finish(done);
    }
}

// Someone needs the picture now: waits for its decode (or makes the rest of it) if one is
// running. What is left of readying it for drawing happens when it is first drawn.
std::shared_ptr<const Picture> AwaitPending(std::string_view path) {
    auto& pending = S().pending;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].path != path) continue;
        PendingPicture done = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        Finish(done);
        auto it = S().pictures.find(path);
        return it == S().pictures.end() ? nullptr : it->second;
    }
    return nullptr;
}

void Hook() {
    State& s = S();
    if (s.hooked) return;
    s.hooked = true;
    SceneManager::AddUnloadHook([] {
        Resources::ReleaseUnused();
        // The old scene's objects, pictures and textures are gone: their memory goes back, now
        // and again once the new scene has settled (its picture decoded and uploaded, the
        // passing buffers of its start freed).
        GiveBackFreeMemory();
        S().framesToTrim = kFramesToSettle;
    });
    // The hooks run every frame: they keep the state at hand.
    Engine::AddHook(Phase::EndOfFrame, [&state = s] {
        if (state.framesToTrim > 0 && --state.framesToTrim == 0) GiveBackFreeMemory();
    });
    Engine::AddHook(Phase::Events, [&state = s] { FinishReadyLoads(state); });
}

std::optional<std::filesystem::path> Resolve(std::string_view path,
                                             const std::vector<std::string>& extensions) {
    if (!Resources::IsSafePath(path)) {
        spdlog::error("refused resource path '{}': it must stay inside the asset folders", path);
        return std::nullopt;
    }
    for (const auto& root : S().roots) {
        for (const std::string& ext : extensions) {
            std::filesystem::path file = root / (std::string(path) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    }
    return std::nullopt;
}

std::vector<std::string> PictureExtensions() {
    std::vector<std::string> extensions{".png", ".svg"};
    for (const auto& kind : S().kinds) extensions.push_back(kind.extension);
    return extensions;
}

// The view's size told by the backend, width in the high half (0: none, headless).
std::atomic<uint64_t> g_viewSize{0};

// A picture drawn within the view keeps no more pixels than it fills the view with (a maker
// may have made it so already).
void FitToView(Picture& picture) {
    if (!picture.drawnWithinView) return;
    const auto [w, h] = Resources::SizeWithinView(picture.width(), picture.height());
    picture.ShrinkPixels(w, h);
}

// May run on a worker thread: the kinds are only read once loading has begun.
std::shared_ptr<Picture> DecodeAnyPicture(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    const auto kind = std::find_if(S().kinds.begin(), S().kinds.end(),
                                   [&](const PictureKind& k) { return k.extension == ext; });
    std::shared_ptr<Picture> picture =
        kind != S().kinds.end() ? kind->make(file) : DecodePictureFile(file);
    if (!picture) return nullptr;
    FitToView(*picture);
    // The game draws the pictures it loads (sprites) and reads none but the map's, which keeps
    // its dark mask: once a texture is made, a loaded picture's pixels go.
    if (!picture->keepOnlyDarkMaskWhenDrawn) picture->dropPixelsWhenDrawn = true;
    return picture;
}

// A picture made in one part: one that cannot be split (a PNG or an SVG file).
class MadeAtOnce final : public Resources::PictureWork {
public:
    explicit MadeAtOnce(std::filesystem::path file) : _file(std::move(file)) {}
    bool Step() override {
        _picture = DecodeAnyPicture(_file);
        return true;
    }
    std::shared_ptr<Picture> Take() override { return std::move(_picture); }

private:
    std::filesystem::path _file;
    std::shared_ptr<Picture> _picture;
};

std::unique_ptr<Resources::PictureWork> WorkFor(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    for (const auto& kind : S().kinds) {
        if (kind.extension == ext && kind.work) return kind.work(file);
    }
    return std::make_unique<MadeAtOnce>(file);
}

}  // namespace

void Resources::AddPictureKind(std::string extension, PictureMaker make, PictureWorkMaker work) {
    for (auto& kind : S().kinds) {
        if (kind.extension == extension) {
            if (kind.make != make) kind.make = make;
            if (kind.work != work) kind.work = work;
            return;
        }
    }
    S().kinds.push_back({std::move(extension), make, work});
}

void Resources::SetRoots(std::vector<std::filesystem::path> roots) {
    S().roots = std::move(roots);
    ClearCache();
}

const std::vector<std::filesystem::path>& Resources::roots() {
    return S().roots;
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '~') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    if (path.size() > 1 && path[1] == ':') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::ResolveText(std::string_view path) {
    return Resolve(path, {".txt", ".json", ""});
}

std::optional<std::filesystem::path> Resources::ResolveAudio(std::string_view path) {
    return Resolve(path, {".wav", ".ogg"});
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = ResolveText(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::shared_ptr<const Picture> Resources::LoadPicture(std::string_view path) {
    Hook();
    auto& cache = S().pictures;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    if (auto picture = AwaitPending(path)) return picture;
    auto file = Resolve(path, PictureExtensions());
    if (!file) return nullptr;
    return Remember(std::string(path), *file, DecodeAnyPicture(*file));
}

int Resources::CountText(std::string_view folder) {
    if (!IsSafePath(folder)) return 0;
    std::set<std::string> names;
    for (const auto& root : S().roots) {
        std::error_code ec;
        std::filesystem::path dir = root / std::string(folder);
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            auto ext = entry.path().extension().string();
            if (ext == ".txt" || ext == ".json") names.insert(entry.path().stem().string());
        }
    }
    return static_cast<int>(names.size());
}

std::shared_ptr<ResourceRequest<std::string>> Resources::LoadTextAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<std::string>>();
    if (auto text = LoadText(path)) {
        request->Complete(std::move(*text));
    } else {
        request->Fail();
    }
    return request;
}

std::shared_ptr<ResourceRequest<std::shared_ptr<const Picture>>> Resources::LoadPictureAsync(
    std::string_view path) {
    Hook();
    auto request = std::make_shared<PictureRequest>();
    State& s = S();
    if (s.background && s.pictures.find(path) == s.pictures.end()) {
        for (auto& p : s.pending) {
            if (p.path != path) continue;
            p.requests.push_back(request);
            return request;
        }
        auto file = Resolve(path, PictureExtensions());
        if (!file) {
            request->Fail();
            return request;
        }
        PendingPicture p;
        p.path = std::string(path);
        p.file = *file;
        if (s.partAFrame) {
            p.work = WorkFor(*file);
        } else {
#ifdef NIGHTSHIFT_LOAD_THREADS
            // The worker only reads the file and builds the picture; nothing it touches is
            // shared.
            p.decoded = RunOnLoadThread([f = *file] {
                auto picture = DecodeAnyPicture(f);
                // Worked out here, so the main thread does not scan the pixels when it makes the
                // picture's texture.
                if (picture) (void)picture->opaque();
                return picture;
            });
#endif
        }
        p.requests.push_back(request);
        s.pending.push_back(std::move(p));
        return request;
    }
    if (auto picture = LoadPicture(path)) {
        request->Complete(std::move(picture));
    } else {
        request->Fail();
    }
    return request;
}

void Resources::SetViewSize(int width, int height) {
    const uint64_t w = static_cast<uint32_t>(std::max(0, width));
    const uint64_t h = static_cast<uint32_t>(std::max(0, height));
    g_viewSize.store(w << 32 | h, std::memory_order_relaxed);
}

std::pair<int, int> Resources::SizeWithinView(int width, int height) {
    const uint64_t view = g_viewSize.load(std::memory_order_relaxed);
    const double vw = static_cast<double>(view >> 32), vh = static_cast<double>(view & 0xffffffffu);
    if (vw <= 0 || vh <= 0 || width <= 0 || height <= 0) return {width, height};
    const double scale = std::min(vw / width, vh / height);
    if (scale >= 1.0) return {width, height};
    return {static_cast<int>(std::lround(width * scale)),
            static_cast<int>(std::lround(height * scale))};
}

std::shared_ptr<Picture> Resources::DecodeAgain(const std::filesystem::path& file) {
    return DecodeAnyPicture(file);
}

void Resources::SetPictureFinisher(PictureFinisher finisher) {
    S().finisher = finisher;
}

void Resources::SetBackgroundLoading(bool on) {
    S().background = on;
}

void Resources::SetPartAFrameLoading(bool on) {
#ifdef NIGHTSHIFT_LOAD_THREADS
    S().partAFrame = on;
#else
    (void)on;
#endif
}

bool Resources::backgroundLoading() {
    return S().background;
}

bool Resources::loadingAPartAFrame() {
    return S().background && S().partAFrame;
}

size_t Resources::pendingLoads() {
    return S().pending.size();
}

void Resources::ReleaseUnused() {
    auto& cache = S().pictures;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.use_count() == 1) {
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

void Resources::ForgetPicturesWithoutPixels() {
    auto& cache = S().pictures;
    for (auto it = cache.begin(); it != cache.end();) {
        const Picture& p = *it->second;
        const bool whole =
            p.hasPixels() && p.texelWidth() == p.width() && p.texelHeight() == p.height();
        it = whole ? std::next(it) : cache.erase(it);
    }
}

size_t Resources::cachedPictureCount() {
    return S().pictures.size();
}

void Resources::ClearCache() {
    // Running decodes are waited for and their pictures dropped.
#ifdef NIGHTSHIFT_LOAD_THREADS
    for (auto& p : S().pending) {
        if (!p.isDecoded && p.decoded.valid()) p.decoded.wait();
    }
#endif
    S().pending.clear();
    S().pictures.clear();
}

}  // namespace engine
