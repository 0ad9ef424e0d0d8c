// Loading the GL driver ahead of the window: only where the window will draw with it, and the
// very file the GL library would load itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

#if defined(__linux__) && defined(__x86_64__)
// The copy relocations (R_X86_64_COPY) an ELF file's relocation sections hold, read from the
// file itself; -1 when it cannot be read as a 64-bit ELF file.
int CopyRelocationsIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    auto read = [&in](uint64_t at, void* into, size_t size) {
        in.seekg(static_cast<std::streamoff>(at));
        in.read(static_cast<char*>(into), static_cast<std::streamsize>(size));
        return static_cast<bool>(in);
    };
    struct Header {
        unsigned char ident[16];
        uint16_t type, machine;
        uint32_t version;
        uint64_t entry, phoff, shoff;
        uint32_t flags;
        uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
    };
    struct Section {
        uint32_t name, type;
        uint64_t flags, addr, offset, size;
        uint32_t link, info;
        uint64_t addralign, entsize;
    };
    Header h{};
    if (!read(0, &h, sizeof h) || std::memcmp(h.ident, "\177ELF", 4) != 0 || h.ident[4] != 2 ||
        h.shentsize != sizeof(Section)) {
        return -1;
    }
    int copies = 0;
    for (uint16_t i = 0; i < h.shnum; ++i) {
        Section sec{};
        if (!read(h.shoff + uint64_t{i} * sizeof sec, &sec, sizeof sec)) return -1;
        constexpr uint32_t kRela = 4;
        if (sec.type != kRela) continue;
        struct Rela {
            uint64_t offset, info;
            int64_t addend;
        };
        std::vector<Rela> relas(sec.size / sizeof(Rela));
        if (!read(sec.offset, relas.data(), relas.size() * sizeof(Rela))) return -1;
        constexpr uint32_t kCopy = 5;  // R_X86_64_COPY
        for (const Rela& r : relas) copies += (r.info & 0xffffffffu) == kCopy;
    }
    return copies;
}

// The driver is linked against its own libraries first only in a program without copies of
// library data: the check the program makes of itself agrees with its file.
TEST(GlDriverPreload, SeesWhetherTheProgramHoldsCopiesOfLibraryData) {
    const int copies = CopyRelocationsIn("/proc/self/exe");
    ASSERT_GE(copies, 0);
    EXPECT_EQ(GlDriverPreload::ProgramHasCopyRelocations(), copies > 0) << copies << " copies";
}

// The game itself holds none (it is compiled as a library's code is), so its driver links the
// quick way.
TEST(GlDriverPreload, TheGameHoldsNoCopiesOfLibraryData) {
    EXPECT_EQ(CopyRelocationsIn(NIGHTSHIFT_BINARY_DIR "/src/nightshift"), 0);
}
#endif

}  // namespace
