/*
 * Keeps timestamped values newest first and derives averages, differences and a plot from them.
 * Adding pushes at the front, while advancing the current time drops expired items from the back.
 * The queries measure against that current time, so update it for a frame before reading them.
 */
#include "bodytracking/records/SignalHistory.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"

namespace Lumo {

void SignalHistory::AddNewItem(const SignalItem& item) {
    // Strictly falling stamps from front to back are what let CleanUp and AvgValue stop at the
    // first item outside their window.
    if (!items.empty() && !(item.frameTime > items.front().frameTime)) return;
    items.push_front(item);
}

void SignalHistory::UpdateCurrentFrameTime(double frameTime) {
    curFrameTime = frameTime;
    CleanUp();
}

void SignalHistory::CleanUp() {
    while (!items.empty() && items.back().frameTime < curFrameTime - historyTimeWindow) items.pop_back();
}

double SignalHistory::AvgValue(double headTimeWindow) const {
    const double start = headTimeWindow < 0 ? 0 : curFrameTime - headTimeWindow;
    double sum = 0;
    int count = 0;
    for (const auto& item : items) {
        if (item.frameTime < start) break;
        sum += item.val;
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

std::tuple<bool, double, double> SignalHistory::GetCurrentValDiff() const {
    // The tolerance absorbs rounding in the stamps.
    if (items.size() < 2 || std::abs(items[0].frameTime - curFrameTime) > 1e-9) return {false, 0, 0};
    return {true, items[0].val - items[1].val, items[1].frameTime};
}

void SignalHistory::DrawOnImage(cv::Mat& frame, cv::Rect rect, double valueRange, double valueMean,
                                const cv::Scalar& color) const {
    BasicUtils::DrawBlackBackground(frame, rect, 0.5);
    const int middle = rect.y + rect.height / 2;
    cv::line(frame, {rect.x, middle}, {rect.x + rect.width, middle}, Colors::whiteColor);
    bool havePrevious = false;
    cv::Point previous;
    for (const auto& item : items) {
        // With mean 0 and range 10, a value of 10 gives 1 and is clamped to 0.5, the top edge.
        const double v = std::clamp((item.val - valueMean) / valueRange, -0.5, 0.5);
        // Age runs to the right: an item as old as the whole window lands on the right edge.
        const cv::Point point(static_cast<int>(rect.x + (curFrameTime - item.frameTime) / historyTimeWindow * rect.width),
                              static_cast<int>(rect.y + rect.height / 2.0 - v * rect.height));
        if (havePrevious) cv::line(frame, previous, point, color, 1);
        previous = point;
        havePrevious = true;
    }
}

}  // namespace Lumo
