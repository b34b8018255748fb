#pragma once

#include "engine/async/Awaitables.h"
#include "engine/base/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace engine {

// A frame loop on a manual clock with its scheduler and a small worker pool.
class AsyncFixture : public ::testing::Test {
protected:
    AsyncFixture() {
        MainThread::Bind();
        previousObserver_ = FailureReport::SetObserver([this](std::string_view, std::exception_ptr) { ++failures; });
    }
    ~AsyncFixture() override {
        pool.reset();
        scheduler.reset();
        FailureReport::SetObserver(previousObserver_);
    }

    void Frames(int count, double dt = 0.1) { loop.RunFrames(count, dt); }

    // Runs frames until `done` holds; worker hand-offs take a nondeterministic number of frames.
    template <class Done>
    bool FramesUntil(Done done, int maxFrames = 100000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            std::this_thread::yield();
            loop.RunFrames(1, 0.001);
        }
        return done();
    }

    FrameLoop loop{std::make_unique<ManualClock>()};
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>(loop);
    std::unique_ptr<WorkerPool> pool = std::make_unique<WorkerPool>(2);
    std::atomic<int> failures{0};

private:
    FailureReport::Observer previousObserver_;
};

}  // namespace engine
