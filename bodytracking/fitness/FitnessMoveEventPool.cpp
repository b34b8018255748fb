/*
 * Keeps recent events newest first and numbers them. The reading and trimming loops rely on that
 * order to stop early.
 */
#include "bodytracking/fitness/FitnessMoveEventPool.h"

#include <algorithm>

namespace Lumo {

void FitnessMoveEventPool::AddEvent(FitnessMoveEvent evt) {
    // Overwrites whatever id the event came with, so ids rise in order of arrival.
    evt.id = nextEventId++;
    eventQueue.push_front(std::move(evt));
    CleanUp();
}

void FitnessMoveEventPool::CleanUp() {
    while (!eventQueue.empty() && eventQueue.back().endFrameTime < curFrameTime - historyLength) eventQueue.pop_back();
}

std::vector<FitnessMoveEvent> FitnessMoveEventPool::GetEvents(double timeWindow, double minEndFrameTime) const {
    std::vector<FitnessMoveEvent> result;
    for (const FitnessMoveEvent& evt : eventQueue) {
        // The small margin also shuts out an event that ends at minEndFrameTime itself, despite
        // rounding.
        if (evt.endFrameTime < curFrameTime - timeWindow || evt.endFrameTime <= minEndFrameTime + 1e-9) break;
        result.push_back(evt);
    }
    return result;
}

void FitnessMoveEventPool::RemoveEvents(const std::vector<std::int32_t>& eventIds) {
    std::erase_if(eventQueue, [&](const FitnessMoveEvent& evt) {
        return std::find(eventIds.begin(), eventIds.end(), evt.id) != eventIds.end();
    });
}

}  // namespace Lumo
