#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// How a share ended, as far as the platform tells.
struct ShareOutcome {
    bool shared = false;
    // Where the shared picture now is, for a sheet that keeps it (the desktop form).
    std::filesystem::path where;
    std::string error;
};

// What the game hands to the platform's share sheet.
struct ShareRequest {
    std::string title;
    std::string text;
    std::string link;
    std::vector<std::filesystem::path> files;
    // A short name for what is shared ("nightshift-level-3"); a sheet that saves files names
    // them after it.
    std::string subject;
    std::function<void(const ShareOutcome&)> onResult;
};

// The platform's native share sheet. On a phone it opens the system sheet; on the desktop the
// picture is saved where the player keeps pictures. Open() never waits for the player.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual ShareOutcome Open(const ShareRequest& request) = 0;

    // The sheet in use. Until one is installed: a desktop sheet saving into XdgPicturesFolder(),
    // or into the data folder (the preference store's) when there is none.
    static ShareSheet& Current();
    static void Install(std::unique_ptr<ShareSheet> sheet);
    // Where a sheet that saves the picture will put it (empty for a system sheet).
    virtual std::filesystem::path SavesInto() const { return {}; }
};

// A share being put together, in the order the game does it: create, set the callback, the
// title, the text, a link, add files, then Share() opens the sheet.
class NativeShare {
public:
    NativeShare& SetCallback(std::function<void(const ShareOutcome&)> onResult);
    NativeShare& SetTitle(std::string title);
    NativeShare& SetText(std::string text);
    NativeShare& AddLink(std::string link);
    NativeShare& AddFile(std::filesystem::path file);
    NativeShare& SetSubject(std::string subject);
    ShareOutcome Share();

private:
    ShareRequest _request;
};

// The desktop form: each file is copied into `folder` as "<subject>-<date>-<time>.png" (a
// number is added when that name is taken); the copy appears whole or not at all. A folder that
// cannot be made or written fails the share with a reason, at once.
class DesktopShareSheet final : public ShareSheet {
public:
    // An empty `folder`: the pictures folder, or the data folder when there is none, looked up
    // at each share.
    explicit DesktopShareSheet(std::filesystem::path folder) : _folder(std::move(folder)) {}
    ShareOutcome Open(const ShareRequest& request) override;
    // Where the next share will be saved.
    std::filesystem::path folder() const;
    std::filesystem::path SavesInto() const override { return folder(); }

private:
    std::filesystem::path _folder;
};

// The player's pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs); empty when neither names an
// absolute folder, or names the home folder itself (xdg-user-dirs' way of saying "none").
std::filesystem::path XdgPicturesFolder();

// Today's date and time as "2026-12-23-143005", in local time.
std::string LocalTimeStamp();

}  // namespace engine
