#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bodytracking/fitness/FitnessMoveDetection.h"
#include "bodytracking/fitness/FitnessMoveEventEmitter.h"
#include "bodytracking/fitness/FitnessMoveEventPool.h"
#include "bodytracking/records/SignalHistory.h"
#include "engine/reactive/Event.h"

namespace Lumo {

class Pose;

// Counts repetitions of one move from its emitters' events.
class FitnessMoveAnalyzer {
public:
    std::vector<FitnessMoveEvent> analyzingEventsForDebugging;
    FitnessMoveType targetType;
    std::shared_ptr<FitnessMoveEventPool> eventPool = std::make_shared<FitnessMoveEventPool>(10.0);
    std::vector<std::unique_ptr<FitnessMoveEventEmitter>> eventEmitters;
    double curFrameTime = 0;
    double moveCount = 0;
    SignalHistory ppiHistory{3.0};
    engine::Event<const FitnessMoveDetection&> captureDetection;

    explicit FitnessMoveAnalyzer(FitnessMoveType type);

    void UpdateCurrentFrameTime(double frameTime);
    void UpdatePose(const Pose& pose, double frameTime);
    void UpdateAnalysis();
    void FitnessMoveDetected();
    // Newest occurrence of the last tag and, before it, of each earlier tag (last tag's id first).
    static std::vector<std::int32_t> FindLastHitOfSequentialEvents(const std::vector<std::string>& tags,
                                                                   const std::vector<FitnessMoveEvent>& events);
    // The newest event of each tag, in tag order; empty when one is missing.
    static std::vector<std::int32_t> FindLastHitOfAllEvents(const std::vector<std::string>& tags, const std::vector<FitnessMoveEvent>& events);
};

}  // namespace Lumo
