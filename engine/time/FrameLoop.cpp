/*
 * Drives a frame: reads the clock, derives the scaled and unscaled times, then runs the hooks
 * phase by phase, with as many fixed steps as the scaled time calls for. Hooks live in one list
 * that is cleaned and sorted lazily, before a phase pass, once an add or a removal has marked it
 * dirty. The loop that was constructed last or ran a frame last is the current one, which the Time
 * functions read.
 */
#include "engine/time/FrameLoop.h"

#include "engine/base/Log.h"
#include "engine/base/Profiler.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace engine {
namespace {
FrameLoop* gCurrent = nullptr;

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* PhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::FrameStart: return "FrameStart";
        case FramePhase::FixedStep: return "FixedStep";
        case FramePhase::Update: return "Update";
        case FramePhase::LateUpdate: return "LateUpdate";
        case FramePhase::Render: return "Render";
        case FramePhase::EndOfFrame: return "EndOfFrame";
    }
    return "?";
}
}  // namespace

FrameLoop::FrameLoop(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    startReal_ = clock_->Now();
    lastReal_ = startReal_;
    gCurrent = this;
}

FrameLoop::~FrameLoop() {
    if (gCurrent == this) gCurrent = nullptr;
}

FrameLoop* FrameLoop::Current() { return gCurrent; }

int FrameLoop::AddHook(FramePhase phase, int order, std::string name, Hook hook) {
    auto entry = std::make_shared<Entry>();
    entry->id = nextId_++;
    entry->phase = phase;
    entry->order = order;
    entry->sequence = sequence_++;
    entry->name = std::move(name);
    entry->hook = std::move(hook);
    entries_.push_back(entry);
    dirty_ = true;
    return entry->id;
}

void FrameLoop::RemoveHook(int id) {
    for (auto& entry : entries_) {
        if (entry->id == id) {
            // Only marked here; the next SortIfNeeded erases the entry, and until then RunPhase
            // and Timings skip it by this flag.
            entry->removed = true;
            dirty_ = true;
        }
    }
}

void FrameLoop::SortIfNeeded() {
    if (!dirty_) return;
    std::erase_if(entries_, [](const auto& entry) { return entry->removed; });
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        if (a->phase != b->phase) return a->phase < b->phase;
        if (a->order != b->order) return a->order < b->order;
        return a->sequence < b->sequence;
    });
    dirty_ = false;
}

void FrameLoop::RunPhase(FramePhase phase) {
    SortIfNeeded();
    // A snapshot keeps the pass stable when hooks add or remove hooks.
    std::vector<std::shared_ptr<Entry>> pass;
    for (const auto& entry : entries_) {
        if (entry->phase == phase) pass.push_back(entry);
    }
    for (const auto& entry : pass) {
        // A hook removed earlier in this pass is still in the snapshot, so the flag is what stops
        // it. The snapshot's shared pointers keep the entry alive meanwhile.
        if (entry->removed) continue;
        int64_t begin = SteadyNs();
        try {
            entry->hook();
        } catch (const std::exception& error) {
            LogError(std::string("Frame hook '") + entry->name + "' in " + PhaseName(phase) + " failed: " + error.what());
        } catch (...) {
            LogError(std::string("Frame hook '") + entry->name + "' in " + PhaseName(phase) + " failed");
        }
        entry->lastNs = SteadyNs() - begin;
    }
}

void FrameLoop::RunFrame() {
    int64_t frameBegin = SteadyNs();
    // With several loops alive, hooks must see the times of the loop that is running them, so it
    // takes over as current.
    gCurrent = this;

    double now = clock_->Now();
    double realDelta = now - lastReal_;
    lastReal_ = now;

    // The lower bound keeps time from running backwards. Time cut off by the upper bound is lost,
    // not made up later, because lastReal_ has already moved to now.
    auto unscaled = static_cast<float>(std::clamp(realDelta, 0.0, static_cast<double>(state_.maximumDeltaTime)));
    state_.unscaledDeltaTime = unscaled;
    state_.deltaTime = unscaled * state_.timeScale;
    state_.unscaledTime += unscaled;
    state_.time += state_.deltaTime;
    // The first frame seeds the average; later ones move it a fifth of the way to the new delta.
    // From 0.02, a delta of 0.12 gives 0.02 + 0.2 * 0.10 = 0.04.
    state_.smoothDeltaTime =
        state_.frameCount == 0 ? state_.deltaTime : state_.smoothDeltaTime + 0.2f * (state_.deltaTime - state_.smoothDeltaTime);
    ++state_.frameCount;

    RunPhase(FramePhase::FrameStart);

    // Fixed steps catch the fixed clock up with scaled time; a small tolerance keeps steps that
    // land exactly on a frame from slipping to the next one through rounding.
    int steps = 0;
    const double tolerance = 1e-7;
    while (state_.fixedDeltaTime > 0.0f && state_.fixedTime + state_.fixedDeltaTime <= state_.time + tolerance) {
        // The cap keeps slow steps from building an ever longer backlog. A delta of 1/3 s at a
        // 0.02 s step needs 16 steps; by default 8 run, then the fixed clock jumps to the scaled
        // time.
        if (steps == maxFixedSteps_) {
            state_.fixedTime = state_.time;
            break;
        }
        // Advanced before the pass, so hooks read the time of the step they are in.
        state_.fixedTime += state_.fixedDeltaTime;
        state_.inFixedTimeStep = true;
        RunPhase(FramePhase::FixedStep);
        state_.inFixedTimeStep = false;
        ++steps;
    }

    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);
    Profiler::EndFrame(state_.frameCount);

    lastFrameNs_ = SteadyNs() - frameBegin;
}

void FrameLoop::RunFrames(int count, double deltaSeconds) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual) {
        LogError("FrameLoop::RunFrames needs a manual clock");
        return;
    }
    for (int i = 0; i < count; ++i) {
        manual->Advance(deltaSeconds);
        RunFrame();
    }
}

std::vector<HookTiming> FrameLoop::Timings() const {
    std::vector<HookTiming> out;
    for (const auto& entry : entries_) {
        if (!entry->removed) out.push_back({entry->name, entry->phase, entry->lastNs});
    }
    return out;
}

}  // namespace engine
