// The in-app review of the desktop build: a small in-game dialog asking for one to five stars
// (or "Not now"). The request always succeeds at once; the launch completes when the player
// answers. The answer goes to the log only: the game keeps no record of it.
#pragma once

#include <memory>
#include <vector>

#include "services/review_service.hpp"

class DesktopReviewService final : public IReviewService {
public:
    DesktopReviewService();
    ~DesktopReviewService() override;
    // The service in use, when it is this one (for the dialog); null otherwise.
    static DesktopReviewService* Current();

    std::unique_ptr<IReviewClient> CreateClient() override;

    // Whether the dialog is up (a launch waits for its answer).
    bool dialogOpen() const { return !_waiting.empty(); }
    // The player's answer: 1 to 5 stars, or 0 for "Not now". Completes every waiting launch.
    void Answer(int stars);

    // For the clients.
    std::shared_ptr<ReviewOperation> Launch();

private:
    std::vector<std::shared_ptr<ReviewOperation>> _waiting;
};
