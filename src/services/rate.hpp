// The rating prompt: asks the platform's in-app review to let the player rate the game without
// leaving it. Sits on the scene object named "Manager"; the lose and pause popups find it by
// that name. No record of earlier requests is kept and no answer comes back.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "services/review_service.hpp"

class Rate : public engine::Component {
public:
    // The review service every request goes to (null: none; a request then ends at once).
    static void UseService(std::shared_ptr<IReviewService> service);
    static IReviewService* service() { return _service.get(); }

    // The client of the last request (replaced at each request).
    std::shared_ptr<IReviewClient> _reviewManager;

    // Starts IeReview.
    void Review();
    // Asks for a review flow and, when that succeeds, launches it. Failures end silently.
    engine::Routine IeReview();

    // The Rate of the scene object named "Manager", or null.
    static Rate* Find();

private:
    static inline std::shared_ptr<IReviewService> _service;
};
