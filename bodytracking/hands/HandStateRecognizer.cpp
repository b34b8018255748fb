/*
 * Filters flickering hand states: each frame extends or flips a streak, and an event fires once a
 * streak has lasted long enough.
 */
#include "bodytracking/hands/HandStateRecognizer.h"

#include "bodytracking/records/BasicUtils.h"
#include "engine/base/Log.h"

namespace Lumo {

void HandStateRecognizer::OnStarted() {
    // The tag is read once here; setting it later adds no logging.
    if (optionalTag.empty()) return;
    onStateEntry.Add([](const std::string& tag) { engine::LogInfo(tag + " - Entry"); });
    onStateExit.Add([](const std::string& tag) { engine::LogInfo(tag + " - Exit"); });
}

void HandStateRecognizer::AddFrame(const HandState& state) {
    AddFrameAt(state, BasicUtils::NowMs());
}

void HandStateRecognizer::AddFrameAt(const HandState& state, double nowMs) {
    if (state.SatisfiesTarget(targetState)) {
        if (!currentStreakIsTrue) {
            currentStreakIsTrue = true;
            currentStreakStartTime = nowMs;
        }
        // With 0.5 s and a streak begun at 1000 ms, a frame at 1400 is silent and one at 1500
        // fires.
        if ((nowMs - currentStreakStartTime) / 1000.0 >= targetStateEntryPersistence && !mostRecentEventWasEntry) {
            mostRecentEventWasEntry = true;
            onStateEntry.Invoke(optionalTag);
        }
        return;
    }
    // One differing frame ends the streak, so entry timing starts over.
    if (currentStreakIsTrue) {
        currentStreakIsTrue = false;
        currentStreakStartTime = nowMs;
    }
    if ((nowMs - currentStreakStartTime) / 1000.0 >= targetStateExitPersistence && mostRecentEventWasEntry) {
        mostRecentEventWasEntry = false;
        onStateExit.Invoke(optionalTag);
    }
}

}  // namespace Lumo
