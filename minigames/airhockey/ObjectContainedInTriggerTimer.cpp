/*
 * Accumulates frame time for tracking entries whose labelled objects are inside the trigger.
 * Entering adds an entry's index to the contained set, each frame advances the entries in that
 * set, and leaving or deactivation removes them and zeroes their time. Both the set and the time
 * map use the index of the first equal entry, so duplicates in the list are timed and signalled
 * once.
 */
#include "minigames/airhockey/ObjectContainedInTriggerTimer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <string>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::ObjectLabel;

std::string KeyList(const std::vector<ObjectLabel::Key>& keys) {
    std::string text = "[";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(static_cast<int>(keys[i]));
    }
    return text + "]";
}

}  // namespace

// The events are compared by pointer, so two separately built entries differ even with equal keys
// and durations; only entries sharing one event can be equal.
bool ObjectContainedInTriggerTimer::ObjectTrackingConfig::operator==(const ObjectTrackingConfig& other) const {
    return keys == other.keys && automaticallyRestartTimer == other.automaticallyRestartTimer &&
           timerDuration == other.timerDuration && onTimerDurationReached == other.onTimerDurationReached;
}

size_t ObjectContainedInTriggerTimer::Canonical(size_t index) const {
    for (size_t i = 0; i < index; ++i) {
        if (objectTrackingConfigs[i] == objectTrackingConfigs[index]) return i;
    }
    return index;
}

void ObjectContainedInTriggerTimer::OnCreated() {
    for (size_t i = 0; i < objectTrackingConfigs.size(); ++i) objectInContainerForDuration[Canonical(i)] = 0.0f;
}

void ObjectContainedInTriggerTimer::OnOverlapBegan2D(engine::Collider2D& other) {
    const ObjectLabel* label = other.gameObject().GetComponent<ObjectLabel>();
    if (!label) return;
    for (size_t i = 0; i < objectTrackingConfigs.size(); ++i) {
        const ObjectTrackingConfig& entry = objectTrackingConfigs[i];
        if (!label->HasAllLabels(entry.keys)) continue;
        engine::LogInfo(fmt::format("Begin tracking {0}", KeyList(entry.keys)));
        containedConfigs.insert(Canonical(i));
    }
}

void ObjectContainedInTriggerTimer::OnOverlapEnded2D(engine::Collider2D& other) {
    const ObjectLabel* label = other.gameObject().GetComponentInParent<ObjectLabel>();
    if (!label) return;
    for (size_t i = 0; i < objectTrackingConfigs.size(); ++i) {
        if (!label->HasAllLabels(objectTrackingConfigs[i].keys)) continue;
        const size_t entry = Canonical(i);
        containedConfigs.erase(entry);
        objectInContainerForDuration[entry] = 0.0f;
    }
}

void ObjectContainedInTriggerTimer::OnFrame() {
    // Iterates over a copy, because the erase below and event listeners may change the set during
    // the loop.
    const std::set<size_t> snapshot = containedConfigs;
    for (size_t entry : snapshot) {
        if (entry >= objectTrackingConfigs.size()) continue;
        objectInContainerForDuration[entry] += engine::Time::deltaTime();
        // Without automatic restart the entry stops being timed here, until a matching object
        // enters again.
        if (SignalAndResetTimerIfNeeded(entry) && !objectTrackingConfigs[entry].automaticallyRestartTimer) {
            containedConfigs.erase(entry);
        }
    }
}

bool ObjectContainedInTriggerTimer::SignalAndResetTimerIfNeeded(size_t entry) {
    if (entry >= objectTrackingConfigs.size()) return false;
    float& time = objectInContainerForDuration[entry];
    const ObjectTrackingConfig& config = objectTrackingConfigs[entry];
    if (time < config.timerDuration) return false;
    const float reached = time;
    // The time is zeroed before the event is raised, and the excess is dropped. With a duration of
    // 4 and frames of 0.3, the event gets about 4.2 and counting resumes from 0, not 0.2.
    time = 0.0f;
    if (config.onTimerDurationReached) config.onTimerDurationReached->Invoke(reached);
    return true;
}

void ObjectContainedInTriggerTimer::OnDeactivated() {
    engine::LogInfo(gameObject().name() + " disabled");
    // Timing is kept when the component still counts as active and enabled.
    if (isActiveAndEnabled()) return;
    containedConfigs.clear();
    for (auto& [entry, time] : objectInContainerForDuration) time = 0.0f;
}

}  // namespace Fizzmoor::AirHockey
