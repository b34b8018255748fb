#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Fizzmoor::AirHockey {

// Times how long labelled objects stay inside this object's trigger area: each tracking entry
// follows the objects whose labels include all its keys and raises its event with the time
// accumulated once it reaches timerDuration (again every timerDuration with automatic restart).
// Entries are timed, not objects: two matching objects inside share one time, and the first to
// leave resets it. Main thread.
class ObjectContainedInTriggerTimer : public engine::Component {
public:
    struct ObjectTrackingConfig {
        std::vector<Fizzmoor::Common::ObjectLabel::Key> keys;
        bool automaticallyRestartTimer = false;
        float timerDuration = 0.0f;
        // Shared, so that a configuration can be copied into the list; raised with the time.
        std::shared_ptr<engine::Event<float>> onTimerDurationReached = std::make_shared<engine::Event<float>>();

        // By value: the keys, the restart switch, the duration and the event.
        bool operator==(const ObjectTrackingConfig& other) const;
    };

    std::vector<ObjectTrackingConfig> objectTrackingConfigs;
    // By entry index (equal entries share the first one's index).
    std::map<size_t, float> objectInContainerForDuration;
    std::set<size_t> containedConfigs;

    void OnCreated() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;
    void OnFrame() override;
    void OnDeactivated() override;

    // Raises the entry's event and resets its time when the time reached its duration.
    bool SignalAndResetTimerIfNeeded(size_t entry);

private:
    // The index standing for `index`: the first entry equal to it.
    size_t Canonical(size_t index) const;
};

}  // namespace Fizzmoor::AirHockey
