/*
 * Turns the benchmark's stored average frame rate into a speed level; FromStore handles the lack
 * of a result and leaves the thresholds to FromAverageFps.
 */
#include "foundation/quality/PoseDetectionSpeedLevel.h"

#include "foundation/storage/PlayerPrefsStore.h"

PoseDetectionSpeedLevel PoseDetectionSpeedLevels::FromStore() {
    const auto stored = PlayerPrefsStore::poseDetectionTestResultToSelect();
    if (!stored) return PoseDetectionSpeedLevel::Unknown;
    return FromAverageFps(stored->averageFPS);
}

PoseDetectionSpeedLevel PoseDetectionSpeedLevels::FromAverageFps(double averageFps) {
    // The bounds are exclusive and tested from the lowest up: 4.9 gives Block, 5.0 gives Warn and
    // 30.0 gives Pass.
    if (averageFps < 5.0) return PoseDetectionSpeedLevel::Block;
    if (averageFps < 30.0) return PoseDetectionSpeedLevel::Warn;
    return PoseDetectionSpeedLevel::Pass;
}

std::string PoseDetectionSpeedLevels::Name(PoseDetectionSpeedLevel level) {
    switch (level) {
        case PoseDetectionSpeedLevel::Unknown: return "Unknown";
        case PoseDetectionSpeedLevel::Pass: return "Pass";
        case PoseDetectionSpeedLevel::Warn: return "Warn";
        case PoseDetectionSpeedLevel::Block: return "Block";
    }
    return std::to_string(static_cast<int>(level));
}
