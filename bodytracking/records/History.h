#pragma once

#include <cmath>
#include <deque>

namespace Lumo {

// An item stamped with a frame time in seconds.
template <class T>
class TimedItem {
public:
    T item;
    double frameTime;

    TimedItem(T item, double frameTime) : item(std::move(item)), frameTime(frameTime) {}
};

// A time-windowed list, newest first. Adding never removes; only UpdateCurrentFrameTime forgets.
template <class T>
class History {
public:
    std::deque<TimedItem<T>> items;
    double timeWindow;
    double curFrameTime = 0;

    explicit History(double timeWindow) : timeWindow(timeWindow) {}

    // Ignored unless newer than the newest item.
    void Add(T item, double frameTime) {
        if (!items.empty() && frameTime <= items.front().frameTime) return;
        items.emplace_front(std::move(item), frameTime);
    }

    void UpdateCurrentFrameTime(double frameTime) {
        curFrameTime = frameTime;
        CleanUp();
    }

    // An item exactly at the window's edge stays.
    void CleanUp() {
        while (!items.empty() && items.back().frameTime < curFrameTime - timeWindow) items.pop_back();
    }

    // The live list; do not keep it across updates.
    std::deque<TimedItem<T>>& ItemsFromNewToOld() { return items; }
    const std::deque<TimedItem<T>>& ItemsFromNewToOld() const { return items; }

    double TimeSpan() const {
        if (items.empty()) return 0;
        return std::abs(items.front().frameTime - items.back().frameTime);
    }
};

}  // namespace Lumo
