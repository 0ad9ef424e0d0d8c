#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// One network interface as the platform lists it.
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
};

// Whether any network connection exists: some interface other than loopback is up. A phone
// game only asks "is there a connection of any kind", not whether a server answers.
class Network {
public:
    static bool IsConnected();
    // The rule on its own, for a list of interfaces.
    static bool AnyConnected(const std::vector<NetworkInterface>& interfaces);
    // The machine's interfaces (empty when they cannot be listed).
    static std::vector<NetworkInterface> Interfaces();

    // Replaces the interface list the check reads (tests; null: the machine's own).
    static void SetInterfaceSource(std::function<std::vector<NetworkInterface>()> source);
};

}  // namespace engine
