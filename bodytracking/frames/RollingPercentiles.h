#pragma once

#include <cstddef>
#include <vector>

namespace Lumo {

// The last `capacity` samples of a measurement and their percentiles (nearest rank). Not
// thread-safe: one thread adds and reads.
class RollingPercentiles {
public:
    explicit RollingPercentiles(size_t capacity = 300);

    void Add(double value);
    void Clear();
    size_t count() const { return samples_.size(); }
    size_t capacity() const { return capacity_; }
    // p in [0, 100]: the smallest sample that at least p percent of the samples do not exceed; 0
    // without samples.
    double Percentile(double p) const;
    double Last() const { return samples_.empty() ? 0.0 : samples_[(next_ + samples_.size() - 1) % samples_.size()]; }

private:
    size_t capacity_;
    size_t next_ = 0;
    std::vector<double> samples_;
};

}  // namespace Lumo
