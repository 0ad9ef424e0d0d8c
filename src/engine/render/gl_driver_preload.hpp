#pragma once

#include <string>
#include <thread>

namespace engine {

// Loads the system's OpenGL libraries and its driver on a thread of their own, beside the
// program's connection to the display. The software driver a display without a graphics card
// runs on (Mesa's, with the LLVM compiler behind it) takes tens of milliseconds to map and
// link, and the window would otherwise wait for that after the display is up; once loaded, the
// window's own loading of the same libraries only counts them. Nothing is done (and Wait
// returns at once) where no X display is to be opened with OpenGL, or the build has no threads.
class GlDriverPreload {
public:
    GlDriverPreload() = default;
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;
    ~GlDriverPreload() { Wait(); }

    // Whether the libraries are worth loading ahead here: a window on X with SDL's OpenGL
    // renderer (no other video driver, renderer or GL library asked for by the environment).
    static bool Wanted();
    // The driver file loaded ahead: Mesa's software driver, in the folder Mesa reads drivers
    // from (the first of LIBGL_DRIVERS_PATH, else "dri" beside Mesa's GLX library). Empty
    // without Mesa's GLX.
    static std::string DriverFile();
    // Whether this program holds copies of data defined by the libraries it links (copy
    // relocations, made for code compiled for a position-independent program rather than a
    // library). The driver is linked against its own libraries first only where it does not.
    static bool ProgramHasCopyRelocations();
    // Starts the thread. The dynamic loader holds its locks while it links a library, so
    // meanwhile any other thread that loads a library, starts a thread or first meets a
    // thread-local with a destructor waits for the whole driver: start it where the caller
    // does none of these until it needs the driver.
    void Start();
    // Waits for the thread (the libraries are then in, or could not be found).
    void Wait();

private:
    std::thread _thread;
};

}  // namespace engine
