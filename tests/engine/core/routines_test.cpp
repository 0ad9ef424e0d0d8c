/*
 * Checks when coroutines started on a component run, wait, wake and get torn down as the engine
 * fixture steps frames. Small components supply coroutines that count, log or note the time and
 * frame at which they wake. A test starts them with StartRoutine, moves time on with Step or
 * StepSeconds, and then reads those fields. Code up to a routine's first wait runs inside
 * StartRoutine itself, and whatever follows a wait needs a step.
 */
#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Routine;
using engine::Time;

namespace {

class Waiter : public Component {
public:
    int steps = 0;
    // A negative value marks a wait that has not ended, since the unscaled time noted on waking is
    // not below zero.
    double resumedAtReal = -1.0;
    uint64_t resumedFrame = 0;

    Routine GameWait(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        resumedAtReal = Time::unscaledTime();
        resumedFrame = Time::frameCount();
    }
    Routine RealWait(float seconds) {
        co_await engine::WaitForSecondsRealtime(seconds);
        resumedAtReal = Time::unscaledTime();
    }
    Routine Counter() {
        for (;;) {
            // Counting comes before the wait, so starting the routine already gives 1 and n frames
            // later steps is n + 1.
            ++steps;
            co_await engine::NextFrame{};
        }
    }
    // A local whose destructor tells when the routine's frame is torn down.
    Routine Guarded([[maybe_unused]] std::shared_ptr<int> token) {
        // The by-value token lives in the coroutine frame, and the loop never ends by itself. Its
        // use count therefore falls only when the frame is destroyed from outside.
        for (;;) co_await engine::NextFrame{};
    }
    Routine UntilFlag(bool* flag, int* checks) {
        co_await engine::WaitUntil([flag, checks] {
            // Each evaluation of the condition is counted. Both pointers refer to locals of the
            // test, so the routine must not be resumed after that test returns.
            ++*checks;
            return *flag;
        });
        ++steps;
    }
    void Bump() { ++steps; }
};

class RoutinesTest : public EngineTest {
protected:
    Waiter* MakeWaiter() { return GameObject::Create("w")->AddComponent<Waiter>(); }
};

TEST_F(RoutinesTest, RunsSynchronouslyToFirstWaitThenOncePerFrame) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Counter());
    EXPECT_EQ(w->steps, 1);
    Step(3);
    EXPECT_EQ(w->steps, 4);
}

struct TimeScaleCase {
    float timeScale;
    float waitSeconds;
    double expectedRealSeconds;  // < 0: never within the test
};

class GameTimeWait : public RoutinesTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(GameTimeWait, FollowsTheTimeScale) {
    const auto c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->GameWait(c.waitSeconds));
    // Five seconds is well past the longest finite wait in the table (2 s), so a wait still open
    // here is one that stands still.
    StepSeconds(5.0);
    if (c.expectedRealSeconds < 0) {
        EXPECT_LT(w->resumedAtReal, 0.0) << "a game-time wait must stand still at time scale 0";
    } else {
        // A wait can end only on a frame, so the wake time may miss the exact moment by about a
        // frame; the extra half absorbs rounding.
        EXPECT_NEAR(w->resumedAtReal, c.expectedRealSeconds, 1.5 * kFrame);
    }
}

// Expected real time is waitSeconds / timeScale: 1 / 0.5 = 2 and 1 / 2 = 0.5. Scale 0 has no
// finite answer, hence the -1.
INSTANTIATE_TEST_SUITE_P(Scales, GameTimeWait,
                         ::testing::Values(TimeScaleCase{1.0f, 1.0f, 1.0},
                                           TimeScaleCase{0.5f, 1.0f, 2.0},
                                           TimeScaleCase{0.0f, 1.0f, -1.0},
                                           TimeScaleCase{2.0f, 1.0f, 0.5}),
                         [](const auto& info) {
                             // "Scale0_5" for time scale 0.5.
                             std::string name = "Scale" + std::to_string(info.param.timeScale);
                             // std::to_string gives six decimals, so "Scale0.500000" shrinks to
                             // "Scale0.5". The point stops the trimming, which keeps the zero of
                             // "Scale0.000000".
                             name.erase(name.find_last_not_of('0') + 1);
                             // Whole numbers are left as "Scale1." and lose the point here; a
                             // remaining one becomes an underscore, since gtest names take only
                             // letters, digits and underscores.
                             if (name.back() == '.') name.pop_back();
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return name;
                         });

TEST_F(RoutinesTest, TenthOfASecondAtSixtyFpsResumesOnTheSixthFrame) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->GameWait(0.1f));
    // Six frames of 1/60 s add up to just 0.1 s, while 0.1f is slightly more than 0.1. A strict
    // comparison of the sums could slip to frame 7, which this test rules out.
    Step(6);
    EXPECT_EQ(w->resumedFrame, 6u);
}

TEST_F(RoutinesTest, RealTimeWaitIgnoresTimeScale) {
    Time::SetTimeScale(0.0f);
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->RealWait(1.0f));
    StepSeconds(1.2);
    EXPECT_NEAR(w->resumedAtReal, 1.0, 1.5 * kFrame);
}

TEST_F(RoutinesTest, WaitUntilChecksOncePerFrame) {
    Waiter* w = MakeWaiter();
    bool flag = false;
    int checks = 0;
    w->StartRoutine(w->UntilFlag(&flag, &checks));
    // Four frames give four checks, not five: starting the routine does not evaluate the condition
    // by itself.
    Step(4);
    EXPECT_EQ(checks, 4);
    flag = true;
    Step();
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(w->steps, 1);
    // The routine has ended by now, so its condition must not be called again.
    Step(3);
    EXPECT_EQ(checks, 5);
}

TEST_F(RoutinesTest, DeactivationAndDestructionStopRoutinesForGood) {
    auto token = std::make_shared<int>(0);
    Waiter* a = MakeWaiter();
    Waiter* b = MakeWaiter();
    a->StartRoutine(a->Counter());
    a->StartRoutine(a->Guarded(token));
    b->StartRoutine(b->Counter());
    b->StartRoutine(b->Guarded(token));
    // The owners are the local token and one copy in each of the two Guarded frames.
    EXPECT_EQ(token.use_count(), 3);
    // The count is read with no Step in between, so deactivating has to release the frame at once.
    // For the destroyed object it is read only after a frame.
    a->gameObject().SetActive(false);
    EXPECT_EQ(token.use_count(), 2) << "deactivating must tear the routine's frame down";
    GameObject::Destroy(&b->gameObject());
    Step();
    EXPECT_EQ(token.use_count(), 1);
    int aSteps = a->steps;
    a->gameObject().SetActive(true);
    Step(5);
    EXPECT_EQ(a->steps, aSteps) << "a stopped routine must never resume";
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

TEST_F(RoutinesTest, DisablingTheComponentKeepsItsRoutines) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Counter());
    w->SetEnabled(false);
    // One step from the start plus two frames make 3; disabling the component, unlike deactivating
    // its object, stops nothing.
    Step(2);
    EXPECT_EQ(w->steps, 3);
}

// The pool's delayed push: a routine on another object outlives its caller.
class Pool : public Component {
public:
    int pushed = 0;
    Routine DelayedPush(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        ++pushed;
    }
};

class Caller : public Component {
public:
    Pool* pool = nullptr;
    // The routine is started on the pool, so its life hangs on the pool's object and not on this
    // one.
    void Start() override { pool->StartRoutine(pool->DelayedPush(0.3f)); }
};

TEST_F(RoutinesTest, RoutineOnAnotherObjectCompletesAfterTheCallerIsGone) {
    auto* pool = GameObject::Create("Pooling")->AddComponent<Pool>();
    auto* caller = GameObject::Create("caller")->AddComponent<Caller>();
    caller->pool = pool;
    // This frame lets Start run; without it the caller would be gone before it had started the
    // push.
    Step();
    GameObject::Destroy(&caller->gameObject());
    StepSeconds(0.5);
    EXPECT_EQ(pool->pushed, 1);
}

TEST_F(RoutinesTest, InvokeCallsOwnOperationAfterGameTime) {
    Waiter* w = MakeWaiter();
    w->Invoke(&Waiter::Bump, 0.5f);
    // 0.45 s falls short of the 0.5 s delay and the further 0.1 s passes it, so the call is pinned
    // between the two.
    StepSeconds(0.45);
    EXPECT_EQ(w->steps, 0);
    StepSeconds(0.1);
    EXPECT_EQ(w->steps, 1);
}

class SelfStopper : public Component {
public:
    int after = 0;
    Routine Run() {
        co_await engine::NextFrame{};
        gameObject().SetActive(false);  // stops this very routine while it runs
        // The coroutine is still running when its object goes inactive, so this line must execute
        // on a live frame. The stop takes hold at the wait below, and the second increment is
        // never reached.
        ++after;
        co_await engine::NextFrame{};
        ++after;
    }
};

TEST_F(RoutinesTest, RoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    auto* s = GameObject::Create("s")->AddComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    Step(3);
    EXPECT_EQ(s->after, 1);
}

TEST_F(RoutinesTest, EndOfFrameWaitResumesAfterDrawing) {
    int order = 0;
    int endAt = -1;
    struct Cap : Component {
        Routine Run(int* order, int* endAt) {
            co_await engine::WaitForEndOfFrame{};
            *endAt = (*order)++;
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<Cap>();
    // The routine reads 1 if this hook ran first and 0 if it woke before rendering; -1 would mean
    // that it never woke.
    int hook = engine::Engine::AddHook(engine::Phase::Render, [&] { ++order; });
    c->StartRoutine(c->Run(&order, &endAt));
    Step();
    // The hook captures a local by reference, so it has to go before the test returns.
    engine::Engine::RemoveHook(hook);
    EXPECT_EQ(endAt, 1) << "end-of-frame routines run after the render phase of the same frame";
}

// While every routine waits long, the phases have nothing to look at; whatever starts then,
// from wherever, is still resumed on time.
TEST_F(RoutinesTest, ARoutineStartedWhileTheOthersWaitLongIsResumedOnTime) {
    struct Late : Component {
        int frames = 0;
        int ends = 0;
        Routine Counter() {
            for (;;) {
                co_await engine::NextFrame{};
                // Here the wait comes before the count, so the start adds nothing and n frames
                // give exactly n.
                ++frames;
            }
        }
        Routine AtEndOfFrame() {
            co_await engine::WaitForEndOfFrame{};
            ++ends;
        }
        Routine WakeThenStartCounter(float seconds) {
            co_await engine::WaitForSeconds(seconds);
            // Starts a routine while the engine is in the middle of resuming this one.
            StartRoutine(Counter());
        }
    };
    Waiter* sleeper = MakeWaiter();
    sleeper->StartRoutine(sleeper->GameWait(100.0f));
    auto* late = GameObject::Create("late")->AddComponent<Late>();
    Step(5);

    late->StartRoutine(late->Counter());  // between two frames
    Step(3);
    EXPECT_EQ(late->frames, 3);

    // Started after the frame's resume phase: its end of frame is this very frame's.
    int hook = engine::Engine::AddHook(engine::Phase::Animate, [late] {
        // Four frames in a row hold two even ones. With frames 9 to 12, the starts fall on 10 and
        // 12, and the last must end within frame 12 because no frame follows.
        if (Time::frameCount() % 2 == 0) late->StartRoutine(late->AtEndOfFrame());
    });
    Step(4);
    engine::Engine::RemoveHook(hook);
    EXPECT_EQ(late->ends, 2);

    // Started from inside another routine as it wakes.
    late->StopAllRoutines();
    late->frames = 0;
    late->StartRoutine(late->WakeThenStartCounter(0.5f));
    StepSeconds(0.5);
    // Counter may or may not have counted by now, depending on the frame of the wake, so only the
    // growth from here on is checked.
    const int before = late->frames;
    Step(2);
    EXPECT_EQ(late->frames, before + 2);

    // A short wait started between frames is not held up by the long one.
    Waiter* quick = MakeWaiter();
    quick->StartRoutine(quick->GameWait(0.1f));
    Step(6);
    EXPECT_EQ(quick->resumedFrame, Time::frameCount());
}

// Frames where only routines waiting a frame (or on a condition) can be due look at those alone:
// they keep their order, their places survive routines ending and being stopped between them,
// and one that goes on to a timed wait still wakes on time.
TEST_F(RoutinesTest, EveryFrameRoutinesAmongLongWaitsKeepTheirOrderAndTheirPlaces) {
    struct Logger : Component {
        std::string frame;
        // Joins the names in the order of resumption, so one string shows both who ran in a frame
        // and in which order.
        void Say(const char* what) { frame += frame.empty() ? what : std::string(" ") + what; }
        Routine Every(const char* name) {
            for (;;) {
                co_await engine::NextFrame{};
                Say(name);
            }
        }
        Routine ShortWait(float seconds) {
            co_await engine::WaitForSeconds(seconds);
            Say("short");
        }
        Routine FramesThenTimed(int frames, float seconds) {
            for (int i = 0; i < frames; ++i) {
                co_await engine::NextFrame{};
                Say("switch");
            }
            // This wait begins in the frame of the last "switch". With two frames and 0.1 s it
            // starts in frame 2 and ends six frames later, in frame 8.
            co_await engine::WaitForSeconds(seconds);
            Say("late");
            for (;;) {
                co_await engine::NextFrame{};
                Say("switch");
            }
        }
    };
    Waiter* sleeper = MakeWaiter();
    sleeper->StartRoutine(sleeper->GameWait(100.0f));
    auto* l = GameObject::Create("logger")->AddComponent<Logger>();
    const engine::RoutineId a = l->StartRoutine(l->Every("a"));
    l->StartRoutine(l->ShortWait(0.05f));  // ends on frame 3, leaving a gap before the others
    l->StartRoutine(l->FramesThenTimed(2, 0.1f));
    l->StartRoutine(l->Every("c"));
    std::vector<std::string> frames;
    auto step = [&](int count) {
        for (int i = 0; i < count; ++i) {
            l->frame.clear();
            Step();
            frames.push_back(l->frame);
        }
    };
    step(5);
    l->StopRoutine(a);  // another gap, before the one left waiting every frame
    step(3);
    l->StartRoutine(l->Every("d"));
    step(1);
    // "short" ends in frame 3 (0.05 s), "a" is stopped after frame 5, "late" wakes in frame 8 and
    // "d" joins for frame 9. The switching routine still comes before "c" after its timed wait, so
    // it has kept its place.
    EXPECT_EQ(frames, (std::vector<std::string>{"a switch c", "a switch c", "a short c", "a c",
                                                "a c", "c", "c", "late c", "switch c d"}));
    EXPECT_EQ(sleeper->resumedFrame, 0u);
}

}  // namespace
