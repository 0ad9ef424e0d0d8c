/*
 * Hands pictures to the player through one replaceable sheet. NativeShare gathers a request step
 * by step, and Share passes it to whatever sheet ShareSheet::Current returns. The desktop sheet
 * copies each file into a pictures folder under a name made of subject and local time; the browser
 * build offers the same kind of name as a download. Either way the result comes back as a
 * ShareOutcome, with the reason in its error when sharing fails.
 */
#include "engine/platform/share_sheet.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/prefs/player_prefs.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// Allocated once and never freed, so the slot outlasts static destruction and can still be used by
// code running at exit.
std::unique_ptr<ShareSheet>& Slot() {
    static auto* slot = new std::unique_ptr<ShareSheet>();
    return *slot;
}

// "$HOME/Pictures" or "/abs/path" as written in user-dirs.dirs; empty for anything else.
fs::path Expand(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    // With HOME=/home/player, "$HOME/Pictures" loses its quotes, then its first 5 characters, and
    // becomes /home/player/Pictures. A HOME that is not absolute gives an empty path.
    if (value.rfind("$HOME", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        value = std::string(home) + value.substr(5);
    }
    fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

bool IsHome(const fs::path& path) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return false;
    // Normalizing keeps a trailing slash, so /home/player and /home/player/ compare as different
    // paths; the second test catches the form with the slash.
    return fs::path(path).lexically_normal() == fs::path(home).lexically_normal() ||
           fs::path(path).lexically_normal() == (fs::path(home) / "").lexically_normal();
}

// Writes to a .part file beside the target and renames it at the end, so a copy that fails halfway
// never leaves a broken picture under the final name. Being in the same folder keeps the rename
// within one file system.
bool CopyWhole(const fs::path& from, const fs::path& to, std::string& error) {
    fs::path temp = to;
    temp += ".part";
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = "the picture " + from.string() + " cannot be read";
        return false;
    }
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write in " + to.parent_path().string();
        return false;
    }
    out << in.rdbuf();
    // Flushed before the check, because a full disk may only show once the buffered bytes are
    // written out.
    out.flush();
    std::error_code ec;
    if (!out) {
        error = "cannot write " + to.string() + " (is the disk full?)";
        out.close();
        fs::remove(temp, ec);
        return false;
    }
    out.close();
    fs::rename(temp, to, ec);
    if (ec) {
        // The message is built before the clean-up, since remove overwrites ec.
        error = "cannot write " + to.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// Hands a file of the page's memory to the browser as a download named `name`; false (with the
// reason on the console) when the browser refuses.
EM_JS(int, OfferDownload, (const char* file, const char* name), {
    try {
        var data = FS.readFile(UTF8ToString(file));
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([data], {
            type:
                'image/png'
        }));
        link.download = UTF8ToString(name);
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The browser reads the blob after the click returns, so its URL is kept for a minute
        // before being released.
        setTimeout(
            function() { URL.revokeObjectURL(link.href); }, 60000);
        return 1;
    } catch (e) {
        console.error('share: the browser refused the download: ' + e);
        return 0;
    }
});

// The browser's form: the page cannot reach the player's pictures, and a copy in the data folder
// would only be written back to the page's storage with every save. Each picture is offered as a
// download instead, named as the desktop names its copies.
class WebShareSheet final : public ShareSheet {
public:
    ShareOutcome Open(const ShareRequest& request) override {
        ShareOutcome outcome;
        if (request.files.empty()) {
            outcome.error = "nothing to share";
            return outcome;
        }
        const std::string base =
            (request.subject.empty() ? "nightshift" : request.subject) + "-" + LocalTimeStamp();
        for (const fs::path& file : request.files) {
            const std::string name = base + file.extension().string();
            if (!OfferDownload(file.string().c_str(), name.c_str())) {
                outcome.error = "the browser did not take the picture";
                return outcome;
            }
            // With several files this ends as the name of the last one.
            outcome.where = name;
        }
        outcome.shared = true;
        spdlog::info("share: picture offered as the download {}", outcome.where.string());
        return outcome;
    }
};
#endif

}  // namespace

// Makes the platform's sheet on first use, and again after Install was given null. The reference
// holds only until the next Install, which destroys the sheet it replaces.
ShareSheet& ShareSheet::Current() {
    auto& slot = Slot();
#ifdef __EMSCRIPTEN__
    if (!slot) slot = std::make_unique<WebShareSheet>();
#else
    if (!slot) slot = std::make_unique<DesktopShareSheet>(fs::path());
#endif
    return *slot;
}

void ShareSheet::Install(std::unique_ptr<ShareSheet> sheet) {
    Slot() = std::move(sheet);
}

NativeShare& NativeShare::SetCallback(std::function<void(const ShareOutcome&)> onResult) {
    _request.onResult = std::move(onResult);
    return *this;
}
NativeShare& NativeShare::SetTitle(std::string title) {
    _request.title = std::move(title);
    return *this;
}
NativeShare& NativeShare::SetText(std::string text) {
    _request.text = std::move(text);
    return *this;
}
// A request carries one link: a second call replaces the first, whereas AddFile appends.
NativeShare& NativeShare::AddLink(std::string link) {
    _request.link = std::move(link);
    return *this;
}
NativeShare& NativeShare::AddFile(fs::path file) {
    _request.files.push_back(std::move(file));
    return *this;
}
NativeShare& NativeShare::SetSubject(std::string subject) {
    _request.subject = std::move(subject);
    return *this;
}
// The callback runs before this returns, on failure as well as success. The request is kept, so a
// second call shares the same files again.
ShareOutcome NativeShare::Share() {
    ShareOutcome outcome = ShareSheet::Current().Open(_request);
    if (_request.onResult) _request.onResult(outcome);
    return outcome;
}

// A folder given to the sheet wins, then the player's pictures folder, then the one holding the
// preferences file. Empty when none of them is known.
fs::path DesktopShareSheet::folder() const {
    if (!_folder.empty()) return _folder;
    fs::path folder = XdgPicturesFolder();
    if (folder.empty() && !PlayerPrefs::FilePath().empty()) {
        folder = PlayerPrefs::FilePath().parent_path();
    }
    return folder;
}

ShareOutcome DesktopShareSheet::Open(const ShareRequest& request) {
    ShareOutcome outcome;
    const fs::path _folder = folder();
    if (_folder.empty()) {
        outcome.error = "there is no folder to save the picture in";
        return outcome;
    }
    if (request.files.empty()) {
        outcome.error = "nothing to share";
        return outcome;
    }
    std::error_code ec;
    fs::create_directories(_folder, ec);
    // This check decides rather than the error from create_directories, so a folder that was
    // already there passes and a plain file of that name does not.
    if (!fs::is_directory(_folder, ec)) {
        outcome.error = "the folder " + _folder.string() + " cannot be made";
        return outcome;
    }
    const std::string base =
        (request.subject.empty() ? "nightshift" : request.subject) + "-" + LocalTimeStamp();
    for (const fs::path& file : request.files) {
        std::string ext = file.extension().string();
        fs::path target = _folder / (base + ext);
        // Names are only exact to the second, so files of one request with the same extension
        // would collide: the first is base.png, the next base-2.png, then base-3.png.
        for (int n = 2; fs::exists(target, ec) && n < 100; ++n) {
            target = _folder / (base + "-" + std::to_string(n) + ext);
        }
        std::string error;
        // The first failure ends the request. Copies already made stay in the folder, and where
        // still names the last of them.
        if (!CopyWhole(file, target, error)) {
            outcome.error = error;
            spdlog::warn("share: {}", error);
            return outcome;
        }
        outcome.where = target;
    }
    outcome.shared = true;
    // The link and texts are the build's settings: they are handed on, never logged.
    spdlog::info("share: picture saved as {}", outcome.where.string());
    return outcome;
}

// The environment variable, when set, is used instead of user-dirs.dirs, even if it does not
// expand to an absolute path. In the file, the last matching line counts.
fs::path XdgPicturesFolder() {
    fs::path found;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] != '\0') {
        found = Expand(env);
    } else {
        fs::path config;
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
            config = xdg;
        } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
            config = fs::path(home) / ".config";
        }
        std::ifstream in(config / "user-dirs.dirs");
        std::string line;
        while (!config.empty() && std::getline(in, line)) {
            constexpr std::string_view key = "XDG_PICTURES_DIR=";
            if (line.rfind(key, 0) == 0) found = Expand(line.substr(key.size()));
        }
    }
    // A pictures folder equal to the home folder is how user-dirs marks it as switched off, so it
    // counts as none.
    if (found.empty() || IsHome(found)) return {};
    return found;
}

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    // Gives 17 characters, year first, so names with the same subject sort by time. It has no
    // colons or spaces, which keeps it usable in file names.
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

}  // namespace engine
