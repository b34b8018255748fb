/*
 * Defines the record that emitters fill in and the pool stores and hands out. Each kind of measure
 * has its own field group, and type tells which group is meaningful; the rest keep their defaults.
 * Amplitudes are in inches, already divided by the pixel scale.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bodytracking/fitness/FitnessMoveEventType.h"

namespace Lumo {

// A finished monotonic run of one body measure.
struct FitnessMoveEvent {
    FitnessMoveEventType type = FitnessMoveEventType::NodeEvent;
    // Stays 0 until the pool assigns an id, which starts from 1.
    std::int32_t id = 0;
    double startFrameTime = 0;
    double endFrameTime = 0;
    std::string tag;

    double nodeEventAmplitude = 0;
    std::int32_t nodeEventNodeIndex = 0;
    FitnessMoveEventDirection nodeEventDirection = FitnessMoveEventDirection::Up;

    double multiNodeEventAmplitude = 0;
    std::vector<std::int32_t> multiNodeEventNodeIndexes;
    FitnessMoveEventDirection multiNodeEventDirection = FitnessMoveEventDirection::Up;

    double twoNodeOffsetEventAmplitude = 0;
    std::int32_t twoNodeOffsetEventNodeIndex1 = 0;
    std::int32_t twoNodeOffsetEventNodeIndex2 = 0;
    FitnessMoveEventDirection twoNodeOffsetEventDirection = FitnessMoveEventDirection::Up;

    double twoNodeDistanceEventAmplitude = 0;
    std::int32_t twoNodeDistanceEventNodeIndex1 = 0;
    std::int32_t twoNodeDistanceEventNodeIndex2 = 0;
    FitnessMoveEventValueDirection twoNodeDistanceEventDirection = FitnessMoveEventValueDirection::Increase;

    // Runs from the sample before the first growing step to the sample whose step ended the run,
    // so that last step's time is included.
    double Duration() const { return endFrameTime - startFrameTime; }
    std::string Description() const;

    static std::string FitnessMoveEventTypeToString(FitnessMoveEventType type);
    static std::string EventDirectionToString(FitnessMoveEventDirection direction);
    static std::string EventValueDirectionToString(FitnessMoveEventValueDirection direction);
};

}  // namespace Lumo
