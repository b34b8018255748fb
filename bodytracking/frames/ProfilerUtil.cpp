/*
 * Hands out named markers and profiles from two process-wide maps. GetProfile builds a Profile
 * while holding its lock, and that constructor calls GetMarker, so the two maps need separate
 * mutexes.
 */
#include "bodytracking/frames/ProfilerUtil.h"

#include <map>
#include <memory>
#include <mutex>

namespace Lumo {

std::atomic<ProfilerUtil::FrameState> ProfilerUtil::state{ProfilerUtil::FrameState::Idle};

engine::ProfilerMarker& ProfilerUtil::GetMarker(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<engine::ProfilerMarker>> markers;
    std::lock_guard lock(mutex);
    // Indexing adds a null pointer for a new name, which the next line fills.
    auto& slot = markers[name];
    if (!slot) slot = std::make_unique<engine::ProfilerMarker>(name);
    return *slot;
}

Profile& ProfilerUtil::GetProfile(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Profile>> profiles;
    std::lock_guard lock(mutex);
    auto& slot = profiles[name];
    if (!slot) slot = std::make_unique<Profile>(name);
    return *slot;
}

}  // namespace Lumo
