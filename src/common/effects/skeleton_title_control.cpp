/*
 * Drives a skeleton through a fixed, endless round of animations on tracks 0 and 1, paced by timed
 * waits rather than completion callbacks. Start launches the routine only if a skeleton is
 * assigned. The waits of one round add up to 8.334 seconds.
 */
#include "common/effects/skeleton_title_control.hpp"

#include "common/wait_for_cache.hpp"
#include "engine/anim/skeleton_animation.hpp"

void SkeletonTitleControl::Start() {
    if (skeTitle) StartRoutine(IePlay(this));
}

engine::Routine SkeletonTitleControl::IePlay(SkeletonTitleControl* self) {
    WaitForCache& waits = WaitForCache::Instance();
    for (;;) {
        engine::SkeletonAnimation* s = self->skeTitle;
        s->SetAnimation(0, "quat_1", false);
        s->SetAnimation(1, "look_up", false);
        co_await waits.Wait(1.0f);
        self->skeTitle->SetAnimation(1, "ne_ngoi", false);
        co_await waits.Wait(0.467f);
        // Looped, so it fills the 3 second wait until the next SetAnimation on track 1 replaces
        // it.
        self->skeTitle->SetAnimation(1, "idle", true);
        co_await waits.Wait(3.0f);
        self->skeTitle->SetAnimation(1, "look_down", false);
        self->skeTitle->SetAnimation(0, "quat_2", false);
        co_await waits.Wait(0.4f);
        self->skeTitle->SetAnimation(1, "nhay", false);
        co_await waits.Wait(0.467f);
        self->skeTitle->SetAnimation(1, "idle", true);
        co_await waits.Wait(3.0f);
    }
}
