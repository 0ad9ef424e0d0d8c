#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/picture.hpp"

namespace engine {

// A load that is ready in the same or a later frame. A missing or unreadable resource never
// becomes ready: it is marked failed instead, so a waiter can say what is missing.
template <class T>
class ResourceRequest {
public:
    bool isDone() const { return _done; }
    bool failed() const { return _failed; }
    // Done or failed: nothing more will come.
    bool isSettled() const { return _done || _failed; }
    const T& asset() const { return _asset; }

    void Complete(T asset) {
        _asset = std::move(asset);
        _done = true;
    }
    void Fail() { _failed = true; }

private:
    bool _done = false;
    bool _failed = false;
    T _asset{};
};

// Resources are files under the asset folders, named by path without extension
// ("MapConfig/abc", "Config/RankConfig", "Maps/level1"). The build's generated assets are
// searched before the shipped ones.
class Resources {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& roots();

    // A resource path must stay inside the asset folders: no "..", no absolute path, no
    // backslash or NUL.
    static bool IsSafePath(std::string_view path);

    // The file behind a text resource (tries .txt, .json and the path as given).
    static std::optional<std::filesystem::path> ResolveText(std::string_view path);
    static std::optional<std::string> LoadText(std::string_view path);
    // The file behind a sound resource (tries .wav, then .ogg).
    static std::optional<std::filesystem::path> ResolveAudio(std::string_view path);
    // Pictures: .png, .svg or a kind added below; kept in memory while anything holds them, and
    // until the next scene change after that (see ReleaseUnused). Once drawn from a texture,
    // they give up their pixels (Picture::dropPixelsWhenDrawn), but for a map's dark mask.
    static std::shared_ptr<const Picture> LoadPicture(std::string_view path);
    // A kind of picture file that the game makes into pixels itself (a map drawn from its
    // plan), found after .png and .svg. `make` may run on a worker thread: it only reads the
    // file, and gives null when the file cannot be made into a picture. Added before loading.
    using PictureMaker = std::shared_ptr<Picture> (*)(const std::filesystem::path& file);
    // The same made a part at a time, for builds without threads, where a load in the
    // background is made on the main thread within a few milliseconds a frame: Step makes the
    // next part and says whether the picture is whole; Take then hands it over (null when the
    // file could not be made into one).
    class PictureWork {
    public:
        virtual ~PictureWork() = default;
        virtual bool Step() = 0;
        virtual std::shared_ptr<Picture> Take() = 0;
    };
    using PictureWorkMaker = std::unique_ptr<PictureWork> (*)(const std::filesystem::path& file);
    // `work`, when given, is used where there are no threads; elsewhere `make`.
    static void AddPictureKind(std::string extension, PictureMaker make,
                               PictureWorkMaker work = nullptr);
    // How many distinct text resources lie directly in `folder`.
    static int CountText(std::string_view folder);

    static std::shared_ptr<ResourceRequest<std::string>> LoadTextAsync(std::string_view path);
    // A picture already in memory is ready at once. Otherwise, with background loading on, the
    // file is decoded on a load thread (where there are none, a part a frame on the main
    // thread; see PictureWork), readied for drawing on the main thread (see
    // SetPictureFinisher) and the request is completed there at the start of a later frame
    // (before the frame's routines look at it); with it off (the default: headless runs, tests,
    // replays and recordings, whose frames must not depend on a load's speed) the picture is
    // decoded at once, as LoadPicture does.
    static std::shared_ptr<ResourceRequest<std::shared_ptr<const Picture>>> LoadPictureAsync(
        std::string_view path);
    // The game's window (the desktop's, the browser page's) turns background loading on.
    static void SetBackgroundLoading(bool on);
    // A load in the background made a part a frame on the main thread (PictureWork) instead of
    // on a load thread: the only way where there are no threads, and there it cannot be turned
    // off; elsewhere off unless a test of that way turns it on.
    static void SetPartAFrameLoading(bool on);
    // A picture decoded in the background is readied for drawing before its requests are
    // completed: `finish` is called on the main thread once a frame or more, a part of the
    // work each call (a texture made, a band of its rows sent), until it returns true. The
    // drawing backend installs it; without one, a decoded picture is finished at once.
    using PictureFinisher = bool (*)(const Picture& picture);
    static void SetPictureFinisher(PictureFinisher finish);
    static bool backgroundLoading();
    // Background loading on, made a part a frame on the main thread (the browser): the frame's
    // other big first-time work (UI pictures drawn, a scene's pictures) is spread over frames too.
    static bool loadingAPartAFrame();
    // Background loads still going on.
    static size_t pendingLoads();

    // The game's view in the window, in pixels, told by the drawing backend whenever it changes
    // (none headless): a picture drawn within it (Picture::drawnWithinView) is loaded at the
    // size it fills it at where the view is smaller. Safe to call while pictures load.
    static void SetViewSize(int width, int height);
    // The size a width x height picture drawn within the view is loaded at: the size it fills
    // the view at where the view is smaller, its own otherwise (and headless). For a picture
    // maker that makes it at that size itself (see ShrinkingRows).
    static std::pair<int, int> SizeWithinView(int width, int height);
    // The picture file decoded again as a load would decode it now (for a picture drawn within
    // the view, at the view's size now); null when it cannot be read. For a backend whose view
    // grew past the size such a picture was loaded at.
    static std::shared_ptr<Picture> DecodeAgain(const std::filesystem::path& file);

    // Drops the pictures (and with them their textures) that nothing outside the cache holds.
    // Runs at every scene change, once the new scene is built (so what it uses again stays).
    static void ReleaseUnused();
    // Forgets the pictures that gave up their pixels for a texture (see
    // Picture::KeepOnlyDarkMask) or were loaded smaller for the view (ShrinkPixels), so that the
    // next load makes them whole again. For a window that closes: its textures go with it.
    static void ForgetPicturesWithoutPixels();
    // Pictures in memory (tests, measurements).
    static size_t cachedPictureCount();

    static void ClearCache();
};

// The longest side of a picture the game decodes: twice a 4K phone screen's height.
inline constexpr uint32_t kMaxPictureSide = 8192;

// Decodes a picture file (PNG, SVG, ...) into memory; null when it cannot be read, or when a PNG
// or an SVG declares a side longer than kMaxPictureSide (refused before decoding; see
// picture_header.hpp).
std::shared_ptr<Picture> DecodePictureFile(const std::filesystem::path& file);

}  // namespace engine
