#include "engine/base/Profiler.h"

#include "engine/base/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct ProfilerState {
    std::mutex mutex;
    std::function<double()> clock;
    std::map<std::string, Profiler::FrameSample> current;
    std::vector<Profiler::FrameSample> last;
};

ProfilerState& ProfilerStateOf() {
    static ProfilerState state;
    return state;
}

std::atomic<bool> gProfilerCustomClock{false};
std::atomic<bool> gProfilerFrameLog{false};

}  // namespace

double Profiler::NowMs() {
    if (gProfilerCustomClock.load(std::memory_order_acquire)) {
        ProfilerState& state = ProfilerStateOf();
        std::lock_guard lock(state.mutex);
        if (state.clock) return state.clock();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Profiler::SetClock(std::function<double()> nowMs) {
    ProfilerState& state = ProfilerStateOf();
    std::lock_guard lock(state.mutex);
    gProfilerCustomClock = static_cast<bool>(nowMs);
    state.clock = std::move(nowMs);
}

void Profiler::AddSample(const std::string& name, double ms) {
    ProfilerState& state = ProfilerStateOf();
    std::lock_guard lock(state.mutex);
    FrameSample& sample = state.current[name];
    sample.name = name;
    ++sample.count;
    sample.totalMs += ms;
    if (ms > sample.maxMs) sample.maxMs = ms;
}

void Profiler::EndFrame(std::int64_t frameIndex) {
    std::vector<FrameSample> closed;
    {
        ProfilerState& state = ProfilerStateOf();
        std::lock_guard lock(state.mutex);
        closed.reserve(state.current.size());
        for (auto& [name, sample] : state.current) closed.push_back(std::move(sample));
        state.current.clear();
        state.last = closed;
    }
    if (!gProfilerFrameLog.load(std::memory_order_relaxed) || closed.empty()) return;
    std::string line = "[Profiler] frame " + std::to_string(frameIndex) + ":";
    char figures[64];
    for (size_t i = 0; i < closed.size(); ++i) {
        std::snprintf(figures, sizeof figures, " %dx %.3f ms", closed[i].count, closed[i].totalMs);
        line += (i == 0 ? " " : ", ") + closed[i].name + figures;
    }
    LogInfo(line);
}

std::vector<Profiler::FrameSample> Profiler::LastFrame() {
    ProfilerState& state = ProfilerStateOf();
    std::lock_guard lock(state.mutex);
    return state.last;
}

void Profiler::SetFrameLogEnabled(bool enabled) { gProfilerFrameLog = enabled; }

bool Profiler::frameLogEnabled() { return gProfilerFrameLog.load(); }

}  // namespace engine
