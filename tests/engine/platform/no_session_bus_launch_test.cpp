// Without a session bus in the environment SDL's first start launches none; the environment is
// as before right after, for what the game starts later (a browser for a link, the share sheet).
// A bus the environment names, even as nothing, is left to be used as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/no_session_bus_launch.hpp"
#include "support/scoped_env.hpp"

namespace {

constexpr const char* kBus = "DBUS_SESSION_BUS_ADDRESS";

struct BusCase {
    const char* name;
    const char* before;  // null: not set
};

class NoSessionBusLaunchTest : public testing::TestWithParam<BusCase> {};

TEST_P(NoSessionBusLaunchTest, NoLaunchMeanwhileAndAsBeforeAfter) {
    const BusCase& c = GetParam();
    ScopedEnv env(kBus, c.before);
    {
        engine::NoSessionBusLaunch noLaunch;
        const char* during = std::getenv(kBus);
        ASSERT_NE(during, nullptr);
        if (c.before == nullptr) {
            // Something the bus library refuses, never a way to start a bus.
            EXPECT_GT(std::string(during).size(), 0u);
            EXPECT_EQ(std::string(during).find("autolaunch"), std::string::npos);
        } else {
            EXPECT_STREQ(during, c.before);
        }
    }
    const char* after = std::getenv(kBus);
    if (c.before == nullptr) {
        EXPECT_EQ(after, nullptr);
    } else {
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after, c.before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NoSessionBusLaunchTest,
    testing::Values(BusCase{"NotSet", nullptr},
                    BusCase{"DesktopSession", "unix:path=/run/user/1000/bus"},
                    BusCase{"SetEmpty", ""}),
    [](const testing::TestParamInfo<BusCase>& info) { return info.param.name; });

}  // namespace
