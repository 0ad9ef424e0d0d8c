#include "engine/render/gl_driver_preload.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <elf.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#define NIGHTSHIFT_GL_PRELOAD 1
#endif

// Under the sanitizers the driver is linked the ordinary way (their run-time refuses a library
// linked against its own dependencies first).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NIGHTSHIFT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NIGHTSHIFT_SANITIZED 1
#endif
#endif

namespace engine {

namespace {

#ifdef NIGHTSHIFT_GL_PRELOAD
std::string_view EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

#if defined(__x86_64__)
constexpr unsigned kCopyRelocation = R_X86_64_COPY;
#elif defined(__aarch64__)
constexpr unsigned kCopyRelocation = R_AARCH64_COPY;
#endif

int FindCopyRelocations(dl_phdr_info* info, size_t, void* found) {
#if defined(__x86_64__) || defined(__aarch64__)
    const ElfW(Addr) base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(base + info->dlpi_phdr[i].p_vaddr);
        ElfW(Addr) table = 0;
        size_t size = 0, entry = sizeof(ElfW(Rela));
        for (; dyn->d_tag != DT_NULL; ++dyn) {
            if (dyn->d_tag == DT_RELA) table = dyn->d_un.d_ptr;
            if (dyn->d_tag == DT_RELASZ) size = dyn->d_un.d_val;
            if (dyn->d_tag == DT_RELAENT) entry = dyn->d_un.d_val;
        }
        // The loader may have made the table's address absolute in place already.
        if (table != 0 && table < base) table += base;
        for (size_t at = 0; table != 0 && entry != 0 && at + entry <= size; at += entry) {
            const auto* rela = reinterpret_cast<const ElfW(Rela)*>(table + at);
            if (ELF64_R_TYPE(rela->r_info) == kCopyRelocation) *static_cast<bool*>(found) = true;
        }
    }
#else
    *static_cast<bool*>(found) = true;
#endif
    return 1;  // the program itself comes first: nothing more to read
}

// Whether the driver may be linked against its own libraries before the program's. The driver
// and the compiler under it (LLVM, twenty-odd libraries, tens of thousands of symbols) are
// otherwise linked against every library the program has loaded first, one by one, which takes
// a good part of their loading. Their own libraries go first only where that finds the very
// same definitions: no library is preloaded into the program (a replacement malloc would then
// meet the system's), and the program keeps no copies of library data (std::cout, stdout),
// which the driver would see in their original, unused places. The game is built without such
// copies; a program that has them (the tests) links the driver the ordinary way.
bool OwnLibrariesFirst() {
#if defined(NIGHTSHIFT_SANITIZED) || !(defined(__x86_64__) || defined(__aarch64__))
    return false;
#else
    if (!EnvText("LD_PRELOAD").empty() || !EnvText("LD_AUDIT").empty()) return false;
    struct stat st {};
    if (stat("/etc/ld.so.preload", &st) == 0 && st.st_size > 0) return false;
    return !GlDriverPreload::ProgramHasCopyRelocations();
#endif
}

// Opens what the window's OpenGL renderer will open, with the flags its loaders use, so their
// later opening finds everything linked. The handles stay open for the program's life: the
// window takes the libraries over.
void LoadGlLibraries() {
    // SDL's GL loader on X.
    if (!dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL)) return;
    // The software driver, which a display without a graphics card (a virtual one, a remote
    // one) is drawn with. Debian ships one file for every Mesa driver under their names, so on
    // a card this is the card's driver too; where it is not, it is a library loaded in vain.
    const std::string driver = GlDriverPreload::DriverFile();
    if (driver.empty()) return;
    dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL | (OwnLibrariesFirst() ? RTLD_DEEPBIND : 0));
}
#endif

}  // namespace

std::string GlDriverPreload::DriverFile() {
#ifdef NIGHTSHIFT_GL_PRELOAD
    // Mesa's GLX, which picks and opens the driver. Another vendor's GL never gets here.
    void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!mesa) return {};
    std::string folder;
    const std::string_view paths = EnvText("LIBGL_DRIVERS_PATH");
    if (!paths.empty()) {
        folder = paths.substr(0, paths.find(':'));
    } else {
        char origin[PATH_MAX] = {};
        if (dlinfo(mesa, RTLD_DI_ORIGIN, origin) != 0) return {};
        folder = std::string(origin) + "/dri";
    }
    return folder + "/swrast_dri.so";
#else
    return {};
#endif
}

bool GlDriverPreload::ProgramHasCopyRelocations() {
#ifdef NIGHTSHIFT_GL_PRELOAD
    bool found = false;
    dl_iterate_phdr(FindCopyRelocations, &found);
    return found;
#else
    return true;
#endif
}

bool GlDriverPreload::Wanted() {
#ifdef NIGHTSHIFT_GL_PRELOAD
    const std::string_view video = EnvText("SDL_VIDEODRIVER");
    const std::string_view renderer = EnvText("SDL_RENDER_DRIVER");
    return !EnvText("DISPLAY").empty() && (video.empty() || video == "x11") &&
           (renderer.empty() || renderer == "opengl") && EnvText("SDL_OPENGL_LIBRARY").empty();
#else
    return false;
#endif
}

void GlDriverPreload::Start() {
#ifdef NIGHTSHIFT_GL_PRELOAD
    if (!_thread.joinable()) _thread = std::thread(LoadGlLibraries);
#endif
}

void GlDriverPreload::Wait() {
    if (_thread.joinable()) _thread.join();
}

}  // namespace engine
