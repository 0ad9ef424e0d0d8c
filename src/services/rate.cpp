/*
 * Runs each review request as a coroutine: it takes a client from the service shared by all Rate
 * components, waits for the request, and launches the flow only when no error came back.
 */
#include "services/rate.hpp"

#include "common/trace.hpp"
#include "engine/core/game_object.hpp"

void Rate::UseService(std::shared_ptr<IReviewService> service) {
    _service = std::move(service);
}

void Rate::Review() {
    StartRoutine(IeReview());
}

Rate* Rate::Find() {
    engine::GameObject* manager = engine::GameObject::Find("Manager");
    return manager ? manager->GetComponent<Rate>() : nullptr;
}

engine::Routine Rate::IeReview() {
    if (!_service) co_return;
    // Each request holds its own client, so two taps run two requests to their ends.
    std::shared_ptr<IReviewClient> client = _service->CreateClient();
    _reviewManager = client;
    if (Trace::enabled()) Trace::Emit("review", {{"what", "requested"}});
    std::shared_ptr<ReviewRequest> request = client->RequestReviewFlow();
    // The conditions capture raw pointers; the shared pointers held in the coroutine keep both
    // objects alive through the waits.
    ReviewRequest* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isDone; });
    if (pending->error != 0) co_return;
    std::shared_ptr<ReviewOperation> launch = client->LaunchReviewFlow(pending->result);
    ReviewOperation* launching = launch.get();
    if (Trace::enabled()) Trace::Emit("review", {{"what", "launched"}});
    // Nothing follows this wait, so an error of the launch goes unread.
    co_await engine::WaitUntil([launching] { return launching->isDone; });
}
