// The system's GL driver (Mesa's swrast_dri.so under offscreen and Xvfb) leaks a few KB that it
// never frees. SDL unloads it when the window closes, and LeakSanitizer then reports those
// blocks from an "unknown module" that no suppression can name. Holding one reference of our own
// from the start keeps it loaded to the end, so tests/lsan.supp can name it, and only it.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

class KeepGlDriverLoaded : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        // Not there (another driver, or none): nothing to keep.
        _kept = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        // Its front ends too: blocks the driver allocates through them are then traced into it.
        for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        }
        // And the libraries with thread-local storage that a window loads and unloads with
        // it: once unloaded, their slots in the threads' TLS tables still point at memory given
        // back, and LeakSanitizer's scan of them at exit crashed ("Tracer caught signal 11").
        for (const char* lib : {"libGLdispatch.so.0", "libudev.so.1"}) {
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        }
    }
    void* _kept = nullptr;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new KeepGlDriverLoaded);
    return true;
}();

}  // namespace
