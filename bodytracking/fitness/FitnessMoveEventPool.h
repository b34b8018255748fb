#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "bodytracking/fitness/FitnessMoveEvent.h"

namespace Lumo {

// Recent fitness-move events, newest first.
class FitnessMoveEventPool {
public:
    double historyLength;
    std::deque<FitnessMoveEvent> eventQueue;
    double curFrameTime = 0;
    std::int32_t nextEventId = 1;

    explicit FitnessMoveEventPool(double historyLength) : historyLength(historyLength) {}

    // Gives the event its id.
    void AddEvent(FitnessMoveEvent evt);
    void UpdateCurrentFrameTime(double frameTime) { curFrameTime = frameTime; }
    void CleanUp();
    // From the newest until one ends before curFrameTime - timeWindow or at/before minEndFrameTime.
    std::vector<FitnessMoveEvent> GetEvents(double timeWindow, double minEndFrameTime) const;
    void RemoveEvents(const std::vector<std::int32_t>& eventIds);
};

}  // namespace Lumo
