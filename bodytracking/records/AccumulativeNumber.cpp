/*
 * Keeps a sliding window of samples: each append trims the oldest entries, and the mean is summed
 * afresh from what is left.
 */
#include "bodytracking/records/AccumulativeNumber.h"

namespace Lumo {

void AccumulativeNumber::Add(double number) {
    numbers.push_back(number);
    while (maxNumberCount > 0 && numbers.size() > static_cast<std::size_t>(maxNumberCount)) numbers.pop_front();
}

void AccumulativeNumber::Extend(const std::vector<double>& values) {
    // Going through Add keeps the limit: with a limit of 3, five values leave the last three.
    for (double v : values) Add(v);
}

double AccumulativeNumber::Average() const {
    if (numbers.empty()) return 0;
    double sum = 0;
    for (double v : numbers) sum += v;
    return sum / static_cast<double>(numbers.size());
}

}  // namespace Lumo
