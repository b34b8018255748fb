#include "engine/base/ProfilerMarker.h"

#include "engine/base/Log.h"
#include "engine/base/Profiler.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

struct ProfilerOpenSample {
    const ProfilerMarker* marker;
    double startMs;
};

// This thread's open samples, oldest first.
std::vector<ProfilerOpenSample>& ProfilerOpenSamples() {
    thread_local std::vector<ProfilerOpenSample> open;
    return open;
}

}  // namespace

ProfilerMarker::ProfilerMarker(std::string name) : name_(std::move(name)) {}

void ProfilerMarker::Begin() { ProfilerOpenSamples().push_back({this, Profiler::NowMs()}); }

void ProfilerMarker::End() {
    const double now = Profiler::NowMs();
    auto& open = ProfilerOpenSamples();
    for (auto sample = open.rbegin(); sample != open.rend(); ++sample) {
        if (sample->marker != this) continue;
        const double elapsed = now - sample->startMs;
        open.erase(std::next(sample).base());
        Profiler::AddSample(name_, elapsed);
        return;
    }
    LogWarning("[Profiler] '" + name_ + "' ended without a sample begun on this thread");
}

}  // namespace engine
