// The platform's in-app review prompt, as the rating prompt uses it: make a client, ask it for
// a review flow, then launch that flow. Both steps complete later; the caller polls `isDone`
// once a frame. Whether a prompt really appears is the platform's decision.
#pragma once

#include <memory>

// A step that completes later. `error` is 0 for none.
struct ReviewOperation {
    bool isDone = false;
    int error = 0;
};

// What a successful request hands to the launch.
struct ReviewInfo {
    int id = 0;
};

struct ReviewRequest : ReviewOperation {
    ReviewInfo result;
};

class IReviewClient {
public:
    virtual ~IReviewClient() = default;
    virtual std::shared_ptr<ReviewRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    virtual std::unique_ptr<IReviewClient> CreateClient() = 0;
};
