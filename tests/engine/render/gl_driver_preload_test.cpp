// Loading the GL driver ahead of the window: only where the window will draw with it, and the
// very file the GL library would load itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/render/gl_driver_preload.hpp"
#include "support/scoped_env.hpp"

namespace {

using engine::GlDriverPreload;

struct WantedCase {
    const char* name;
    const char* display;
    const char* videoDriver;
    const char* renderDriver;
    const char* glLibrary;
    bool wanted;
};

class GlDriverPreloadWanted : public testing::TestWithParam<WantedCase> {};

TEST_P(GlDriverPreloadWanted, OnlyForAnXWindowDrawnWithOpenGl) {
    const WantedCase& c = GetParam();
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv video("SDL_VIDEODRIVER", c.videoDriver);
    ScopedEnv render("SDL_RENDER_DRIVER", c.renderDriver);
    ScopedEnv library("SDL_OPENGL_LIBRARY", c.glLibrary);
    EXPECT_EQ(GlDriverPreload::Wanted(), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, GlDriverPreloadWanted,
    testing::Values(WantedCase{"XDisplay", ":9", nullptr, nullptr, nullptr, true},
                    WantedCase{"X11AskedFor", ":9", "x11", "opengl", nullptr, true},
                    WantedCase{"NoDisplay", nullptr, nullptr, nullptr, nullptr, false},
                    WantedCase{"EmptyDisplay", "", nullptr, nullptr, nullptr, false},
                    // The tests' own windows: EGL, another library.
                    WantedCase{"Offscreen", ":9", "offscreen", nullptr, nullptr, false},
                    WantedCase{"Wayland", ":9", "wayland", nullptr, nullptr, false},
                    WantedCase{"SoftwareRenderer", ":9", nullptr, "software", nullptr, false},
                    WantedCase{"OtherGlLibrary", ":9", nullptr, nullptr, "libOther.so", false}),
    [](const testing::TestParamInfo<WantedCase>& info) { return info.param.name; });

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(GlDriverPreload, NamesTheDriverFileMesaLoads) {
    ScopedEnv paths("LIBGL_DRIVERS_PATH", nullptr);
    const std::string driver = GlDriverPreload::DriverFile();
    if (driver.empty()) GTEST_SKIP() << "no Mesa GLX on this machine";
    EXPECT_TRUE(IsFile(driver)) << driver;
}

TEST(GlDriverPreload, FollowsTheFirstFolderOfTheDriversPath) {
    ScopedEnv paths("LIBGL_DRIVERS_PATH", "/opt/mesa/dri:/usr/lib/dri");
    const std::string driver = GlDriverPreload::DriverFile();
    if (driver.empty()) GTEST_SKIP() << "no Mesa GLX on this machine";
    EXPECT_EQ(driver, "/opt/mesa/dri/swrast_dri.so");
}

}  // namespace
