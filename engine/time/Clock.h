#pragma once

#include <chrono>

namespace engine {

// Source of real (unscaled) seconds for the frame loop. Monotonic.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// Wall-independent monotonic clock for the app.
class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Clock moved only by the owner: deterministic frames in tests.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

}  // namespace engine
