// The booster stocks' refill clock, counted by the kept "Manager" in the level scene, with a
// save of the player record at every change.
#include <gtest/gtest.h>

#include "game/guards/guards_fixture.hpp"
#include "game/progress/player_extend.hpp"

namespace {

// Step length in seconds for the long waits: 180 s take about 1800 steps. A wait can overshoot by
// up to one step, which the 0.15 s tolerances below leave room for.
constexpr double kTick = 0.1;

class BoosterClock : public GuardTest {
protected:
    void PlayWithAFan() { Play({Fan("fan", {0.0f, 2.0f})}); }
    // The hammer stock and count-down of every save since `from` (a trace line index).
    static std::vector<std::pair<int, int>> HammerSaves(size_t from = 0) {
        std::vector<std::pair<int, int>> out;
        // Trace::Find returns just the save lines, so `from` counts saves and not lines of the
        // whole trace; a mark has to come from Trace::Find("save").size().
        const auto saves = Trace::Find("save");
        for (size_t i = from; i < saves.size(); ++i) {
            const auto& h = saves[i]["record"]["hammerBooster"];
            out.emplace_back(h["_freeTime"].get<int>(), h["countDown"].get<int>());
        }
        return out;
    }
    // Uses the hammer on the fan and lets it break (the fan gets a new record each time).
    void UseHammer() {
        gm()->UsedSkillHammer();
        // Takes the first fan of the map, so a level with at least one fan must be open: front()
        // on an empty list is undefined.
        gm()->StrikeSkillTarget(map()->secuFan.front());
        gm()->EndSkillHammer();
    }
    static double SecondsUntil(const std::function<bool()>& done, double cap) {
        const double start = engine::Time::time();
        // A wait that reaches the cap is recorded as a failure and the elapsed time is still
        // returned. ASSERT_TRUE would not compile here, as it returns without a value from a
        // function that owes a double.
        EXPECT_TRUE(StepUntil(done, cap, kTick));
        return engine::Time::time() - start;
    }
};

TEST_F(BoosterClock, AFreshRecordIsFullAndNothingCounts) {
    PlayWithAFan();
    EXPECT_EQ(player().hammerBooster.freeTime(), 3);
    EXPECT_EQ(player().burnBooster.freeTime(), 3);
    EXPECT_EQ(player().hammerBooster.countDown, 0);
    EXPECT_FALSE(player().hammerBooster.isBoosterCounting);
    EXPECT_FALSE(player().burnBooster.isBoosterCounting);
    ASSERT_NE(engine::GameObject::Find(PlayerExtend::kObjectName), nullptr)
        << "the Manager came along from the home scene";
}

TEST_F(BoosterClock, OneUseComesBackAfter180SecondsWithASaveAtEachStep) {
    PlayWithAFan();
    // Marked once the level has started, so saves made on the way into play stay out of the
    // comparison.
    const size_t mark = Trace::Find("save").size();
    UseHammer();
    EXPECT_EQ(player().hammerBooster.freeTime(), 2);
    EXPECT_EQ(player().hammerBooster.countDown, 180);
    EXPECT_TRUE(player().hammerBooster.isBoosterCounting);
    ASSERT_EQ(HammerSaves(mark), (std::vector<std::pair<int, int>>{{2, 180}}));
    const double took = SecondsUntil([] { return player().hammerBooster.freeTime() == 3; }, 200.0);
    EXPECT_NEAR(took, 180.0, 0.15);
    // The whole wait added just one save, at the refill: the seconds counted in between are not
    // written.
    EXPECT_EQ(HammerSaves(mark), (std::vector<std::pair<int, int>>{{2, 180}, {3, 0}}));
    EXPECT_FALSE(player().hammerBooster.isBoosterCounting) << "a full stock stops counting";
    EXPECT_EQ(Trace::Find("booster_refill").size(), 1u);
}

TEST_F(BoosterClock, ASecondUseStartsTheWaitOver) {
    PlayWithAFan();
    UseHammer();
    StepSeconds(10.0, kTick);
    // A second fan to smash, for the second use.
    gm()->storeHouse->secuFan.front()->SetEnemyStatus(EnemyStatus::Normal);
    UseHammer();
    EXPECT_EQ(player().hammerBooster.freeTime(), 1);
    // About 170 s of the first wait were left; taking the stock to 1 puts the count back to 180
    // instead of going on from there.
    EXPECT_EQ(player().hammerBooster.countDown, 180);
    const size_t mark = Trace::Find("save").size();
    EXPECT_NEAR(SecondsUntil([] { return player().hammerBooster.freeTime() == 2; }, 200.0), 180.0,
                0.15);
    EXPECT_NEAR(SecondsUntil([] { return player().hammerBooster.freeTime() == 3; }, 200.0), 180.0,
                0.15);
    // The first refill still leaves the stock below 3, so it is saved with a new 180; the second
    // one fills it and is saved with 0.
    EXPECT_EQ(HammerSaves(mark), (std::vector<std::pair<int, int>>{{2, 180}, {3, 0}}));
}

TEST_F(BoosterClock, APauseHoldsTheCountdown) {
    PlayWithAFan();
    UseHammer();
    StepSeconds(5.0, kTick);
    const int left = player().hammerBooster.countDown;
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(60.0, kTick);
    EXPECT_EQ(player().hammerBooster.countDown, left);
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(2.0, kTick);
    EXPECT_LT(player().hammerBooster.countDown, left);
}

TEST_F(BoosterClock, ACountdownGoesOnFromTheSavedRecord) {
    // Closed during a countdown: stock 1 with 57 s left when last saved.
    PlayerData saved;
    saved.hammerBooster.SetFreeTime(1);
    // Has to come after SetFreeTime, which puts the count at 180 for a stock of 2 or less and
    // would overwrite the 57.
    saved.hammerBooster.countDown = 57;
    StorePlayerRecord(saved);
    PlayWithAFan();
    EXPECT_EQ(player().hammerBooster.freeTime(), 1);
    EXPECT_TRUE(player().hammerBooster.isBoosterCounting);
    const double took = SecondsUntil([] { return player().hammerBooster.freeTime() == 2; }, 70.0);
    // Counting started on the home screen, a few frames before play.
    EXPECT_NEAR(took, 57.0, 0.3);
    EXPECT_EQ(player().hammerBooster.countDown, 180) << "still below 3: the next 180 s begin";
    EXPECT_TRUE(player().hammerBooster.isBoosterCounting);
}

TEST_F(BoosterClock, AVideoBoughtAtAnEmptyStockRaisesItToOne) {
    auto service = std::make_shared<FakeAdService>();
    AdsManager::UseService(service);
    PlayWithAFan();
    SetStock(player().hammerBooster, 0);
    // At a stock of 0 this leads to a video first; the fake service ends it when FinishVideo is
    // called, and the stock goes from 0 to 1.
    gm()->UsedSkillHammer();
    service->FinishVideo();
    EXPECT_EQ(player().hammerBooster.freeTime(), 1);
    EXPECT_EQ(player().hammerBooster.countDown, 180);
    const auto saves = HammerSaves();
    // back() on an empty vector is undefined, so the test stops here if nothing was saved.
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back(), (std::pair<int, int>{1, 180}));
}

}  // namespace
