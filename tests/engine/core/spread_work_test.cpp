// Work spread over frames shares one budget a frame: once this frame's pieces took it, the
// next piece waits for a new frame; with the spreading off, every piece may go.
#include "engine/core/spread_work.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"

namespace {

using engine::SpreadWork;

TEST(SpreadWork, APieceWaitsOnceTheFramesBudgetIsTakenAndGoesInTheNextFrame) {
    engine::Time::Reset();
    engine::Time::BeginFrame(1.0 / 60.0);
    SpreadWork::Spent(2 * SpreadWork::kBudgetMs);
    EXPECT_TRUE(SpreadWork::HasTime()) << "off: nothing waits";

    SpreadWork::SetOn(true);
    engine::Time::BeginFrame(1.0 / 60.0);
    EXPECT_TRUE(SpreadWork::HasTime());
    SpreadWork::Spent(SpreadWork::kBudgetMs - 0.5);
    EXPECT_TRUE(SpreadWork::HasTime()) << "time left: a piece may start (and run over)";
    SpreadWork::Spent(0.5);
    EXPECT_FALSE(SpreadWork::HasTime());
    engine::Time::BeginFrame(1.0 / 60.0);
    EXPECT_TRUE(SpreadWork::HasTime()) << "a new frame, a new budget";
    EXPECT_EQ(SpreadWork::SpentMs(), 0.0);

    // A piece that shows left waiting: in the next frame it goes first, the others wait.
    SpreadWork::Spent(SpreadWork::kBudgetMs);
    SpreadWork::LeftWaiting();
    engine::Time::BeginFrame(1.0 / 60.0);
    EXPECT_TRUE(SpreadWork::HasTime(true));
    EXPECT_FALSE(SpreadWork::HasTime()) << "the others wait while one that shows waited";
    engine::Time::BeginFrame(1.0 / 60.0);
    EXPECT_TRUE(SpreadWork::HasTime()) << "nothing waited in the frame before";
    SpreadWork::SetOn(false);
    engine::Time::Reset();
}

}  // namespace
