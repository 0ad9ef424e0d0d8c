/*
 * Drives the review prompt through its two waits, first for the review request and then for the
 * launch. The scripted service keeps each object it hands out, so a test ends a wait by setting
 * isDone and stepping on. The count of running routines shows whether a prompt is still waiting or
 * has ended.
 */
#include "services/rate.hpp"

#include "engine/core/game_object.hpp"
#include "services/desktop/desktop_review_service.hpp"
#include "support/engine_fixture.hpp"

namespace {

// A review service whose steps complete when the test says so.
class ScriptedReview final : public IReviewService {
public:
    int requestError = 0;
    std::vector<std::shared_ptr<ReviewRequest>> requests;
    std::vector<std::shared_ptr<ReviewOperation>> launches;

    std::unique_ptr<IReviewClient> CreateClient() override {
        struct Client final : IReviewClient {
            // A plain pointer that owns nothing: the service has to outlive its clients, which the
            // fixture's shared pointer sees to.
            ScriptedReview* owner;
            explicit Client(ScriptedReview* o) : owner(o) {}
            std::shared_ptr<ReviewRequest> RequestReviewFlow() override {
                // emplace_back returns the stored element, so the list and the caller share one
                // object, and a change made by the test is seen by the waiting routine.
                return owner->requests.emplace_back(std::make_shared<ReviewRequest>());
            }
            std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
                return owner->launches.emplace_back(std::make_shared<ReviewOperation>());
            }
        };
        return std::make_unique<Client>(this);
    }
    void AnswerRequests() {
        for (auto& r : requests) {
            // The error is filled in before isDone, so whoever sees the request as done also finds
            // its result.
            r->error = requestError;
            r->isDone = true;
        }
    }
};

class RatePrompt : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        review = std::make_shared<ScriptedReview>();
        Rate::UseService(review);
        engine::GameObject::Create("Manager")->AddComponent<Rate>();
    }
    void TearDown() override {
        Rate::UseService(nullptr);
        EngineTest::TearDown();
    }
    std::shared_ptr<ScriptedReview> review;
};

TEST_F(RatePrompt, ARequestThatFailsLaunchesNothing) {
    // Any value other than the default 0 would do as a failure here; AnswerRequests copies it into
    // the waiting request.
    review->requestError = -1;
    Rate::Find()->Review();
    Step(2);
    review->AnswerRequests();
    Step(2);
    EXPECT_TRUE(review->launches.empty());
    EXPECT_EQ(engine::Routines::Count(), 0u) << "the routine ended";
}

TEST_F(RatePrompt, TwoTapsRunTwoRequestsToTheirEnds) {
    Rate* rate = Rate::Find();
    rate->Review();
    // The second tap neither joins nor cancels the first: each has its own routine, request and
    // launch.
    rate->Review();
    Step();
    review->AnswerRequests();
    Step(2);
    ASSERT_EQ(review->requests.size(), 2u);
    ASSERT_EQ(review->launches.size(), 2u);
    EXPECT_EQ(engine::Routines::Count(), 2u) << "both wait for their launch";
    for (auto& launch : review->launches) launch->isDone = true;
    Step(2);
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

TEST_F(RatePrompt, TheDesktopDialogEndsTheLaunchWhenAnswered) {
    auto desktop = std::make_shared<DesktopReviewService>();
    // Takes the place of the scripted service before the component has run a frame or been asked
    // for a review.
    Rate::UseService(desktop);
    Rate::Find()->Review();
    Step(2);
    EXPECT_TRUE(desktop->dialogOpen());
    desktop->Answer(5);
    Step(2);
    EXPECT_FALSE(desktop->dialogOpen());
    EXPECT_EQ(engine::Routines::Count(), 0u);
}

}  // namespace
