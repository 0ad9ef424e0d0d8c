#include "engine/platform/no_session_bus_launch.hpp"

#include <cstdlib>

namespace engine {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
// A transport the bus library does not know: it refuses the address without connecting.
constexpr const char* kNoBus = "disabled:";
#endif

}  // namespace

NoSessionBusLaunch::NoSessionBusLaunch() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Named, even as nothing: the library uses it and never launches a bus.
    if (std::getenv(kSessionBus)) return;
    _set = setenv(kSessionBus, kNoBus, 1) == 0;
#endif
}

NoSessionBusLaunch::~NoSessionBusLaunch() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (_set) unsetenv(kSessionBus);
#endif
}

}  // namespace engine
