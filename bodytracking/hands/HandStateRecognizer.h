#pragma once

#include <string>

#include "bodytracking/hands/HandState.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Turns a stream of hand states into entry and exit events of a target shape: entry after
// targetStateEntryPersistence seconds of unbroken matching states, exit after
// targetStateExitPersistence seconds of unbroken other states; the two alternate. Main thread.
class HandStateRecognizer : public engine::Component {
public:
    // Both carry optionalTag.
    engine::Event<const std::string&> onStateEntry;
    engine::Event<const std::string&> onStateExit;
    std::string optionalTag;
    // Seconds.
    double targetStateEntryPersistence = 0;
    double targetStateExitPersistence = 0;
    HandState targetState;
    bool currentStreakIsTrue = false;
    bool mostRecentEventWasEntry = false;
    // Milliseconds.
    double currentStreakStartTime = 0;

    // With a tag, logs "<tag> - Entry" and "<tag> - Exit" on each event.
    void OnStarted() override;

    // One state per hand-pose detection, timed with the wall clock.
    void AddFrame(const HandState& state);
    // The same at nowMs (milliseconds).
    void AddFrameAt(const HandState& state, double nowMs);
};

}  // namespace Lumo
