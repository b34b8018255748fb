/*
 * Runs a small two-state machine for each trigger, with the state kept by index in
 * indexToStartedLookup. Each physics step reads the velocity once and lets a trigger change state
 * at most once.
 */
#include "buildingblocks/contactevents/VelocityBasedEventTrigger.h"


#include <glm/geometric.hpp>

namespace Fizzmoor::Common {
namespace {

bool Passes(float value, VelocityBasedEventTrigger::VelocityComparator comparator, float threshold) {
    // Both tests include the threshold itself, so a value equal to it passes either way.
    return comparator == VelocityBasedEventTrigger::VelocityComparator::Greater ? value >= threshold : value <= threshold;
}

void Run(const std::vector<std::function<void()>>& callbacks) {
    for (const auto& callback : callbacks) {
        if (callback) callback();
    }
}

}  // namespace

void VelocityBasedEventTrigger::OnStarted() {
    for (size_t i = 0; i < velocityTriggers.size(); ++i) indexToStartedLookup[static_cast<int>(i)] = false;
}

void VelocityBasedEventTrigger::OnPhysicsStep() {
    const engine::Rigidbody2D* body = trackedRigidbody.get();
    if (!body) return;
    const glm::vec2 v = body->velocity();
    for (size_t i = 0; i < velocityTriggers.size(); ++i) {
        const VelocityTrigger& trigger = velocityTriggers[i];
        const float value = trigger.velocityType == VelocityType::X   ? v.x
                            : trigger.velocityType == VelocityType::Y ? v.y
                                                                      : glm::length(v);
        // The lookup creates a false entry for an index that OnStarted did not see, so a trigger
        // added later begins as not started.
        bool& started = indexToStartedLookup[static_cast<int>(i)];
        if (!started && Passes(value, trigger.startEventComparator, trigger.startEventThreshold)) {
            // Set before the callbacks run, so a callback reading the lookup finds the new state.
            started = true;
            Run(trigger.onStart);
        } else if (started && Passes(value, trigger.stopEventComparator, trigger.stopEventThreshold)) {
            started = false;
            Run(trigger.onStop);
        }
    }
}

}  // namespace Fizzmoor::Common
