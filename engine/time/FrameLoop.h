#pragma once

#include "engine/time/Clock.h"
#include "engine/time/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Phases of one frame, run in this order:
//   FrameStart (input, pending starts), zero or more FixedStep passes (physics step, its contact
//   and trigger callbacks, then OnPhysicsStep), Update (OnFrame, then main-thread continuations,
//   resumed routines and wait-until checks), LateUpdate, Render, EndOfFrame (end-of-frame waits,
//   deferred destruction, scene loads). After the last phase the profiler closes the frame
//   (Profiler::EndFrame).
enum class FramePhase { FrameStart, FixedStep, Update, LateUpdate, Render, EndOfFrame };

// How long one hook took in the last frame it ran.
struct HookTiming {
    std::string name;
    FramePhase phase;
    int64_t lastNanoseconds = 0;
};

// The one frame loop. Systems register hooks per phase with an order (lower runs first; equal
// orders run in registration order). Hooks run on the main thread. A hook that throws is logged
// with its name and the frame goes on. Hooks may be added or removed from inside a hook; the
// change takes effect from the next phase pass.
class FrameLoop {
public:
    using Hook = std::function<void()>;

    explicit FrameLoop(std::unique_ptr<Clock> clock);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop Time reads; set by the constructor, cleared by the destructor.
    static FrameLoop* Current();

    int AddHook(FramePhase phase, int order, std::string name, Hook hook);
    void RemoveHook(int id);

    // Runs one frame with the real delta read from the clock.
    void RunFrame();
    // Manual clock only: advances it by `deltaSeconds` and runs a frame, `count` times.
    void RunFrames(int count, double deltaSeconds);

    TimeState& state() { return state_; }
    const TimeState& state() const { return state_; }
    Clock& clock() { return *clock_; }
    double RealNow() const { return clock_->Now() - startReal_; }

    // At most this many fixed steps run in one frame; the rest of the backlog is dropped.
    void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps; }

    std::vector<HookTiming> Timings() const;
    // Wall nanoseconds of the last whole frame.
    int64_t lastFrameNanoseconds() const { return lastFrameNs_; }

private:
    struct Entry {
        int id;
        FramePhase phase;
        int order;
        int64_t sequence;
        std::string name;
        Hook hook;
        int64_t lastNs = 0;
        bool removed = false;
    };

    void RunPhase(FramePhase phase);
    void SortIfNeeded();

    std::unique_ptr<Clock> clock_;
    TimeState state_;
    std::vector<std::shared_ptr<Entry>> entries_;
    bool dirty_ = false;
    int nextId_ = 1;
    int64_t sequence_ = 0;
    double startReal_ = 0.0;
    double lastReal_ = 0.0;
    int maxFixedSteps_ = 8;
    int64_t lastFrameNs_ = 0;
};

}  // namespace engine
