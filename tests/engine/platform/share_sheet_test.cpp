// The desktop share sheet: where the player's pictures folder is, how a shared picture is named
// and kept, and a folder that cannot take it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/platform/share_sheet.hpp"
#include "support/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder named after the process id, with a home that has a .config in it
// and a picture to share. The picture lies outside the folders shared to, so a copy is never
// mistaken for it.
class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("share-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home" / ".config");
        picture = root / "shot.png";
        // Plain text is enough, as the tests compare bytes and do not open it as an image.
        std::ofstream(picture, std::ios::binary) << "picture bytes";
    }
    void TearDown() override { fs::remove_all(root); }

    engine::ShareRequest Request() const {
        engine::ShareRequest r;
        r.title = "Title";
        r.text = "Text";
        r.link = "https://example.com/x";
        r.files = {picture};
        // The saved file's name starts with this.
        r.subject = "nightshift-level-3";
        return r;
    }

    fs::path root;
    fs::path picture;
};

TEST_F(ShareSheetTest, FindsThePicturesFolderAsXdgUserDirsSaysIt) {
    const std::string home = (root / "home").string();
    struct Case {
        const char* name;
        const char* env;           // XDG_PICTURES_DIR, or null
        const char* userDirsLine;  // the line in user-dirs.dirs, or null for no file
        std::string expected;
    };
    // The variable comes before the file. In the file's line $HOME is replaced, so "$HOME/Bilder"
    // gives Bilder under the test's home. A line that names home itself or a relative path counts
    // as no folder, and the answer is then empty, as it is without a file.
    const Case cases[] = {
        {"the variable wins", "/data/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/data/pics"},
        {"user-dirs.dirs with $HOME", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
         home + "/Bilder"},
        {"user-dirs.dirs absolute", nullptr, "XDG_PICTURES_DIR=\"/srv/pictures\"", "/srv/pictures"},
        {"set to home itself: none", nullptr, "XDG_PICTURES_DIR=\"$HOME/\"", ""},
        {"relative: none", nullptr, "XDG_PICTURES_DIR=\"Pictures\"", ""},
        {"no file: none", nullptr, nullptr, ""},
    };
    // HOME points into the test's folder and XDG_CONFIG_HOME is unset, so the lookup goes to the
    // .config made in SetUp and not to that of whoever runs the test.
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("XDG_PICTURES_DIR", c.env);
        const fs::path dirs = root / "home" / ".config" / "user-dirs.dirs";
        // Removed on each pass, or the last case would still find the line written by the one
        // before it.
        fs::remove(dirs);
        if (c.userDirsLine) {
            // A remark and another folder's entry come first, so the right line has to be found by
            // its key.
            std::ofstream(dirs)
                << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                << c.userDirsLine << "\n";
        }
        EXPECT_EQ(engine::XdgPicturesFolder().string(), c.expected);
    }
}

TEST_F(ShareSheetTest, SavesAWholeCopyNamedAfterTheSubjectAndTheDate) {
    // SetUp does not make this folder, so Open has to create it.
    engine::DesktopShareSheet sheet(root / "Pictures");
    engine::ShareOutcome first = sheet.Open(Request());
    ASSERT_TRUE(first.shared) << first.error;
    EXPECT_EQ(first.where.parent_path(), root / "Pictures");
    // Expects the subject, a date, six digits for the time and the picture's own extension.
    EXPECT_TRUE(std::regex_match(first.where.filename().string(),
                                 std::regex(R"(nightshift-level-3-\d{4}-\d\d-\d\d-\d{6}\.png)")))
        << first.where;
    std::ifstream in(first.where, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "picture bytes");
    // Shared again within the same second: a new name, the first copy kept.
    engine::ShareOutcome second = sheet.Open(Request());
    ASSERT_TRUE(second.shared);
    // The form of the second name is left open; it only has to differ, since the same name would
    // write over the first copy.
    EXPECT_NE(second.where, first.where);
    EXPECT_TRUE(fs::exists(first.where));
    for (const auto& entry : fs::directory_iterator(root / "Pictures")) {
        EXPECT_NE(entry.path().extension(), ".part") << "no half-written file is left";
    }
}

TEST_F(ShareSheetTest, FailsAtOnceWithAReason) {
    std::ofstream(root / "file") << "x";
    struct Case {
        const char* name;
        fs::path folder;
        bool removePicture;
    };
    // Nothing can be created below "file", as it is a regular file and not a folder. The case that
    // removes the picture has to stay last, because the picture is not made again within the test.
    const Case cases[] = {
        {"a folder that cannot be made", root / "file" / "Pictures", false},
        {"the picture is missing", root / "Pictures", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removePicture) fs::remove(picture);
        engine::ShareOutcome outcome = engine::DesktopShareSheet(c.folder).Open(Request());
        EXPECT_FALSE(outcome.shared);
        EXPECT_FALSE(outcome.error.empty());
    }
}

TEST_F(ShareSheetTest, TheRequestIsHandedOnWithItsCallback) {
    // Shows nothing: it keeps the request and answers that sharing worked.
    class Recorder final : public engine::ShareSheet {
    public:
        engine::ShareOutcome Open(const engine::ShareRequest& r) override {
            seen = r;
            return {true, {}, {}};
        }
        engine::ShareRequest seen;
    };
    auto recorder = std::make_unique<Recorder>();
    // Install takes over the ownership, so this plain pointer is kept to look into the recorder
    // afterwards. It must not be used once another sheet is installed.
    Recorder* sheet = recorder.get();
    engine::ShareSheet::Install(std::move(recorder));
    int called = 0;
    engine::NativeShare()
        .SetCallback([&called](const engine::ShareOutcome& o) { called += o.shared ? 1 : 100; })
        .SetTitle("Title")
        .SetText("Text")
        .AddLink("https://example.com/x")
        .AddFile(picture)
        .Share();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sheet->seen.title, "Title");
    EXPECT_EQ(sheet->seen.text, "Text");
    EXPECT_EQ(sheet->seen.link, "https://example.com/x");
    EXPECT_EQ(sheet->seen.files, std::vector<fs::path>{picture});
    // The installed sheet is shared by the whole process, so it is taken out again before later
    // tests run.
    engine::ShareSheet::Install(nullptr);
}

}  // namespace
