/*
 * Decides whether the machine has a network connection by looking for an interface that is up and
 * not loopback. IsConnected takes its list from the replacement held in Source when one is set,
 * otherwise from Interfaces, and AnyConnected applies the rule to either. The replacement is
 * process-wide and has no lock.
 */
#include "engine/platform/network.hpp"

#include <algorithm>

#if !defined(__EMSCRIPTEN__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace engine {
namespace {
std::function<std::vector<NetworkInterface>()>& Source() {
    static std::function<std::vector<NetworkInterface>()> source;
    return source;
}
}  // namespace

bool Network::AnyConnected(const std::vector<NetworkInterface>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const NetworkInterface& i) { return i.up && !i.loopback; });
}

std::vector<NetworkInterface> Network::Interfaces() {
    std::vector<NetworkInterface> out;
#if defined(__EMSCRIPTEN__)
    // A page that loaded came over a connection.
    out.push_back({"browser", true, false});
#else
    ifaddrs* list = nullptr;
    // A failed listing gives an empty list, which AnyConnected answers with false.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_name == nullptr) continue;
        // getifaddrs lists an interface once per address family: merge by name.
        auto found = std::find_if(out.begin(), out.end(), [it](const NetworkInterface& i) {
            return i.name == it->ifa_name;
        });
        NetworkInterface& entry = found != out.end() ? *found : out.emplace_back();
        entry.name = it->ifa_name;
        // Flags add up over the merged entries, so one entry that is up marks the whole interface
        // up.
        entry.up = entry.up || (it->ifa_flags & IFF_UP) != 0;
        entry.loopback = entry.loopback || (it->ifa_flags & IFF_LOOPBACK) != 0;
    }
    freeifaddrs(list);
#endif
    return out;
}

bool Network::IsConnected() {
    return AnyConnected(Source() ? Source()() : Interfaces());
}

void Network::SetInterfaceSource(std::function<std::vector<NetworkInterface>()> source) {
    Source() = std::move(source);
}

}  // namespace engine
