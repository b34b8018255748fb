#include "bodytracking/detection/RuntimeStatusBar.h"

namespace Lumo {

RuntimeStatusBar* RuntimeStatusBar::instance = nullptr;

void RuntimeStatusBar::AddMetricSample(const std::string& key, double value, const std::string& unit) {
    Metric& metric = metrics[key];
    metric.total += value;
    metric.count += 1;
    metric.unit = unit;
}

}  // namespace Lumo
