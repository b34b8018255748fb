/*
 * Keeps recent samples in a ring that overwrites the oldest once full, and ranks a copy of them on
 * request.
 */
#include "bodytracking/frames/RollingPercentiles.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

RollingPercentiles::RollingPercentiles(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) { samples_.reserve(capacity_); }

void RollingPercentiles::Add(double value) {
    if (samples_.size() < capacity_) {
        samples_.push_back(value);
        // Becomes 0 when the last free slot is filled, which is where the oldest sample then lies.
        next_ = samples_.size() % capacity_;
        return;
    }
    samples_[next_] = value;
    next_ = (next_ + 1) % capacity_;
}

void RollingPercentiles::Clear() {
    samples_.clear();
    next_ = 0;
}

double RollingPercentiles::Percentile(double p) const {
    if (samples_.empty()) return 0.0;
    // Selection reorders its input, and the ring relies on the order of samples_.
    std::vector<double> sorted = samples_;
    const double clamped = std::clamp(p, 0.0, 100.0);
    // Five samples at p = 50 give 2.5, so rank 3 and index 2; p = 0 gives rank 0, held at index 0.
    const size_t rank = static_cast<size_t>(std::ceil(clamped / 100.0 * static_cast<double>(sorted.size())));
    const size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

}  // namespace Lumo
