#pragma once

#include "engine/core/component.hpp"

namespace engine {
class SkeletonAnimation;
}

// The home screen's title character: an endless sequence of animations, started with the
// scene and stopped with its object.
class SkeletonTitleControl : public engine::Component {
public:
    engine::SkeletonAnimation* skeTitle = nullptr;
    void Start() override;

private:
    static engine::Routine IePlay(SkeletonTitleControl* self);
};
