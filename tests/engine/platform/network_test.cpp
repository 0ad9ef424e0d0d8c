/*
 * Tries AnyConnected on lists written out here, then reads the real list of the machine the test
 * runs on.
 */
#include "engine/platform/network.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Network;
using engine::NetworkInterface;

TEST(NetworkCheck, AnyInterfaceUpBesidesLoopbackCounts) {
    struct Case {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        bool connected;
    };
    // The two flags after each name are up and loopback, in that order: "lo" is up in its lists
    // and still does not count.
    const std::vector<Case> cases = {
        {"nothing listed", {}, false},
        {"loopback only", {{"lo", true, true}}, false},
        {"wifi down", {{"lo", true, true}, {"wlan0", false, false}}, false},
        {"wifi up", {{"lo", true, true}, {"wlan0", true, false}}, true},
        {"one of two up", {{"eth0", false, false}, {"wlan0", true, false}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Network::AnyConnected(c.interfaces), c.connected) << c.what;
    }
}

TEST(NetworkCheck, TheMachinesOwnListHasItsLoopback) {
    const auto list = Network::Interfaces();
    bool loopback = false;
    // Whether the loopback is up is not asked, just that it is listed.
    for (const auto& i : list) loopback = loopback || i.loopback;
    EXPECT_TRUE(loopback);
}

}  // namespace
