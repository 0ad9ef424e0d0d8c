// The X input method's compose table is empty only while the video starts: what the game starts
// later (a browser for a link, the share sheet) gets the player's own setting back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/empty_compose_table.hpp"
#include "support/scoped_env.hpp"

namespace {

struct ComposeCase {
    const char* name;
    const char* before;  // null: not set
};

class EmptyComposeTableTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(EmptyComposeTableTest, EmptyMeanwhileAndAsBeforeAfter) {
    const ComposeCase& c = GetParam();
    ScopedEnv env("XCOMPOSEFILE", c.before);
    {
        engine::EmptyComposeTable empty;
        const char* during = std::getenv("XCOMPOSEFILE");
        ASSERT_NE(during, nullptr);
        EXPECT_STREQ(during, "/dev/null");
    }
    const char* after = std::getenv("XCOMPOSEFILE");
    if (c.before == nullptr) {
        EXPECT_EQ(after, nullptr);
    } else {
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after, c.before);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EmptyComposeTableTest,
                         testing::Values(ComposeCase{"NotSet", nullptr},
                                         ComposeCase{"PlayersOwnFile", "/home/player/.XCompose"},
                                         ComposeCase{"SetEmpty", ""}),
                         [](const testing::TestParamInfo<ComposeCase>& info) {
                             return info.param.name;
                         });

}  // namespace
