#pragma once

namespace engine {

// While one of these lives, a program without a desktop session bus starts none.
//
// SDL's first start of any part (the sound, the events) connects to the session bus, for a
// screen saver to hold off and an input method to talk to, neither of which the game needs.
// Where the environment names no session bus, the bus library would start one for the session
// through dbus-launch: a fork and exec of the whole program on the main thread (some 3 ms of
// the start, failing where dbus-launch is not installed) and a bus daemon left running where
// it is. Made around SDL's first start, the library is given an address it refuses at once,
// and SDL goes on without the bus, as it does when that launch fails. A session bus that the
// environment names (or an empty name) is left as it is. The environment is as it was as soon as this goes.
// Only on Linux desktops (elsewhere it does nothing).
class NoSessionBusLaunch {
public:
    NoSessionBusLaunch();
    ~NoSessionBusLaunch();
    NoSessionBusLaunch(const NoSessionBusLaunch&) = delete;
    NoSessionBusLaunch& operator=(const NoSessionBusLaunch&) = delete;

private:
    bool _set = false;
};

}  // namespace engine
