/*
 * Keeps an identity, super properties and automatic properties, merges them into the calls that
 * pass through, and hands finished records to the subclass's Emit. One mutex guards all of that
 * state and stays locked during Emit, so records come out in the order in which the state changed.
 * Initialize only stores the token and sets the flag; the other methods work without it.
 */
#include "platform/analytics/LocalProductAnalytics.h"

#include "engine/base/Guid.h"
#include "platform/device/DeviceInfo.h"

#include <chrono>

#include <sys/utsname.h>

namespace platform {

namespace {
double SystemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

// Each instance starts with a new GUID as its identity. The automatic properties are read once
// here and reused for every later call.
LocalProductAnalytics::LocalProductAnalytics()
    : distinctId_(engine::NewGuid()), automatic_(AutomaticProperties()), now_(SystemNow) {}

nlohmann::ordered_json LocalProductAnalytics::AutomaticProperties() {
    utsname name{};
    // If uname fails, the version is an empty string and the key is still present.
    std::string release = uname(&name) == 0 ? name.release : "";
    return {{"$os", "Linux"}, {"$os_version", release}, {"$model", DeviceInfo::deviceModel()}, {"$lib", "jollyhop-local"}};
}

void LocalProductAnalytics::Initialize(std::string projectToken) {
    std::lock_guard lock(mutex_);
    token_ = std::move(projectToken);
    initialized_ = true;
}

bool LocalProductAnalytics::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void LocalProductAnalytics::Track(std::string_view eventName, nlohmann::ordered_json* properties) {
    nlohmann::ordered_json own = nlohmann::ordered_json::object();
    // With null or a non-object, the attached values go into the local object and reach only the
    // record.
    nlohmann::ordered_json& props = properties && properties->is_object() ? *properties : own;
    std::lock_guard lock(mutex_);
    // The event's own values win over attached ones of the same key.
    for (auto& [key, value] : superProperties_.items())
        if (!props.contains(key)) props[key] = value;
    // Super properties are already in place, so a registered "$os" wins over the automatic one.
    for (auto& [key, value] : automatic_.items())
        if (!props.contains(key)) props[key] = value;
    // Unlike the values above, these two replace whatever the caller stored under the same keys.
    props["distinct_id"] = distinctId_;
    props["time"] = now_();
    Emit({{"type", "track"}, {"event", eventName}, {"properties", props}});
}

void LocalProductAnalytics::RegisterSuperProperties(const nlohmann::ordered_json& properties) {
    if (!properties.is_object()) return;
    std::lock_guard lock(mutex_);
    // Merges key by key: registering level 1 and then level 2 leaves 2, and other keys stay.
    for (auto& [key, value] : properties.items()) superProperties_[key] = value;
}

void LocalProductAnalytics::People(const char* type, nlohmann::ordered_json& properties) {
    if (!properties.is_object()) return;
    std::lock_guard lock(mutex_);
    // Super properties are left out here, and the distinct id goes beside the properties, not into
    // the caller's object.
    for (auto& [key, value] : automatic_.items())
        if (!properties.contains(key)) properties[key] = value;
    Emit({{"type", type}, {"distinct_id", distinctId_}, {"properties", properties}});
}

void LocalProductAnalytics::PeopleSet(nlohmann::ordered_json& properties) { People("people_set", properties); }
void LocalProductAnalytics::PeopleSetOnce(nlohmann::ordered_json& properties) { People("people_set_once", properties); }

void LocalProductAnalytics::Identify(std::string_view distinctId) {
    std::lock_guard lock(mutex_);
    // Emitted before the assignment below, because the record needs the old id as previous_id.
    Emit({{"type", "identify"}, {"previous_id", distinctId_}, {"distinct_id", distinctId}});
    distinctId_ = std::string(distinctId);
}

void LocalProductAnalytics::Alias(std::string_view alias) {
    std::lock_guard lock(mutex_);
    Emit({{"type", "alias"}, {"distinct_id", distinctId_}, {"alias", alias}});
}

std::string LocalProductAnalytics::DistinctId() const {
    std::lock_guard lock(mutex_);
    return distinctId_;
}

void LocalProductAnalytics::Flush() {
    std::lock_guard lock(mutex_);
    Emit({{"type", "flush"}});
}

void LocalProductAnalytics::Clear() {
    std::lock_guard lock(mutex_);
    superProperties_ = nlohmann::ordered_json::object();
}

void LocalProductAnalytics::Reset() {
    std::lock_guard lock(mutex_);
    superProperties_ = nlohmann::ordered_json::object();
    // Replaced before Emit, so the reset record already carries the new identity.
    distinctId_ = engine::NewGuid();
    Emit({{"type", "reset"}, {"distinct_id", distinctId_}});
}

nlohmann::ordered_json LocalProductAnalytics::superProperties() const {
    std::lock_guard lock(mutex_);
    return superProperties_;
}

// Track calls the source with the lock held, so it must not call this service, and it must not be
// empty.
void LocalProductAnalytics::SetTimeSource(std::function<double()> now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

}  // namespace platform
