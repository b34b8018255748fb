/*
 * Serves typed lookups from an in-memory JSON object and holds the process-wide service pointer
 * behind a mutex. Values set as pending reach the getters only when CompleteFetch is given a
 * remote origin. The getters go through Find and fall back to the caller's default when the key is
 * absent or its JSON type is another one.
 */
#include "platform/remoteconfig/FakeRemoteConfigService.h"

#include <mutex>

namespace platform {

const nlohmann::json* FakeRemoteConfigService::Find(std::string_view key) const {
    auto found = values_.find(std::string(key));
    return found == values_.end() ? nullptr : &*found;
}

std::string FakeRemoteConfigService::GetString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

float FakeRemoteConfigService::GetFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_number() ? value->get<float>() : defaultValue;
}

bool FakeRemoteConfigService::GetBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_boolean() ? value->get<bool>() : defaultValue;
}

void FakeRemoteConfigService::CompleteFetch(ConfigOrigin origin) {
    if (origin == ConfigOrigin::Remote) {
        // Made current before the event is raised, so a listener that reads values or the
        // assignment id already gets the new ones.
        values_ = pendingValues_;
        assignmentId_ = pendingAssignmentId_;
    }
    fetchCompleted.Invoke(ConfigResponse{origin});
}

namespace {
std::mutex gMutex;
std::shared_ptr<IRemoteConfigService> gCurrent;
}  // namespace

IRemoteConfigService& IRemoteConfigService::Current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) gCurrent = std::make_shared<FakeRemoteConfigService>();
    return *gCurrent;
}

void IRemoteConfigService::SetCurrent(std::shared_ptr<IRemoteConfigService> service) {
    std::lock_guard lock(gMutex);
    gCurrent = std::move(service);
}

}  // namespace platform
