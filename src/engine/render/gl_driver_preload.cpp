#include "engine/render/gl_driver_preload.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <limits.h>
#define NIGHTSHIFT_GL_PRELOAD 1
#endif

namespace engine {

namespace {

#ifdef NIGHTSHIFT_GL_PRELOAD
std::string_view EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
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
    if (!driver.empty()) dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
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
