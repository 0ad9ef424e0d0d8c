#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/backend.hpp"

// A headless engine, emptied before and after each test, stepped by hand with a fixed frame
// time.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        engine::Engine::Shutdown();
        engine::Backend::Install(engine::MakeNullBackend());
        engine::Backend::current()->Init({"test", 1080, 1920});
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::Backend::Uninstall();
    }

    static void Step(int frames = 1, double frameTime = kFrame) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(frameTime);
    }
    // Steps until `seconds` of real time have passed.
    static void StepSeconds(double seconds, double frameTime = kFrame) {
        int frames = static_cast<int>(seconds / frameTime + 0.5);
        Step(frames, frameTime);
    }
};
