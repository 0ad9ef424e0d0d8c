/*
 * Grants review requests at once and holds each launch open until the player answers the dialog. A
 * client passes its launch to the service, which keeps the operation in a waiting list; Answer
 * marks the waiting ones done, and whoever polls them moves on.
 */
#include "services/desktop/desktop_review_service.hpp"

#include <spdlog/spdlog.h>

#include "common/trace.hpp"

namespace {

DesktopReviewService* g_current = nullptr;

class Client final : public IReviewClient {
public:
    explicit Client(DesktopReviewService* service) : _service(service) {}
    std::shared_ptr<ReviewRequest> RequestReviewFlow() override {
        auto request = std::make_shared<ReviewRequest>();
        request->isDone = true;
        request->result.id = 1;
        return request;
    }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
        return _service->Launch();
    }

private:
    // Not owned: the service must outlive its clients, as a launch calls through this pointer.
    DesktopReviewService* _service;
};

}  // namespace

DesktopReviewService::DesktopReviewService() {
    g_current = this;
}

DesktopReviewService::~DesktopReviewService() {
    if (g_current == this) g_current = nullptr;
}

DesktopReviewService* DesktopReviewService::Current() {
    return g_current;
}

std::unique_ptr<IReviewClient> DesktopReviewService::CreateClient() {
    return std::make_unique<Client>(this);
}

std::shared_ptr<ReviewOperation> DesktopReviewService::Launch() {
    auto launch = std::make_shared<ReviewOperation>();
    // Shared with the caller, so the operation stays valid until answered even if the caller lets
    // go of it.
    _waiting.push_back(launch);
    return launch;
}

void DesktopReviewService::Answer(int stars) {
    if (_waiting.empty()) return;
    if (stars > 0) {
        spdlog::info("The player rated the game {} of 5", stars);
    } else {
        spdlog::info("The player chose not to rate the game now");
    }
    if (Trace::enabled()) Trace::Emit("review", {{"what", "answered"}, {"stars", stars}});
    // The error stays 0 for a rating and for a refusal alike, so the caller cannot tell them
    // apart.
    for (auto& launch : _waiting) launch->isDone = true;
    _waiting.clear();
}
