#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace Lumo {

// The last maxNumberCount numbers of a statistic (all of them when 0 or less), oldest first.
class AccumulativeNumber {
public:
    std::deque<double> numbers;
    std::int32_t maxNumberCount;

    explicit AccumulativeNumber(std::int32_t maxNumCount) : maxNumberCount(maxNumCount) {}

    void Add(double number);
    void Extend(const std::vector<double>& values);
    // 0 when empty.
    double Average() const;
};

}  // namespace Lumo
