#pragma once

#include <deque>
#include <tuple>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

struct SignalItem {
    double val = 0;
    double frameTime = 0;  // seconds
};

// A scalar signal over a sliding time window, newest first. Only UpdateCurrentFrameTime forgets.
// Single-threaded.
class SignalHistory {
public:
    double historyTimeWindow;
    std::deque<SignalItem> items;
    double curFrameTime = 0;

    explicit SignalHistory(double historyTimeWindow) : historyTimeWindow(historyTimeWindow) {}

    // Ignored unless newer than the newest item.
    void AddNewItem(const SignalItem& item);
    void AddNewVal(double val, double frameTime) { AddNewItem({val, frameTime}); }
    void UpdateCurrentFrameTime(double frameTime);
    void CleanUp();
    // Mean of the newest items stamped at or after curFrameTime - headTimeWindow (all items for
    // a negative window); 0 when none.
    double AvgValue(double headTimeWindow) const;
    // (true, newest - second newest, second newest's time) when the newest item is stamped with
    // the current frame time; (false, 0, 0) otherwise.
    std::tuple<bool, double, double> GetCurrentValDiff() const;
    // Debug plot: newest at the rect's left edge, values around valueMean scaled by valueRange.
    void DrawOnImage(cv::Mat& frame, cv::Rect rect, double valueRange, double valueMean, const cv::Scalar& color) const;
};

}  // namespace Lumo
