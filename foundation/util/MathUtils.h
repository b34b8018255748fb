#pragma once

#include <algorithm>
#include <vector>

namespace Utils {

class MathUtils {
public:
    // multiple × round(value / multiple), halves away from zero.
    static int RoundToMultiple(float value, int multiple);

    // Every ordered selection of `length` distinct elements (by equality), built by extending the
    // selections of length - 1 with each element, in sequence order.
    template <class T>
    static std::vector<std::vector<T>> GetPermutations(const std::vector<T>& elements, int length) {
        std::vector<std::vector<T>> out;
        if (length < 1) return out;
        if (length == 1) {
            for (const T& element : elements) out.push_back({element});
            return out;
        }
        for (const std::vector<T>& shorter : GetPermutations(elements, length - 1)) {
            for (const T& element : elements) {
                if (std::find(shorter.begin(), shorter.end(), element) != shorter.end()) continue;
                std::vector<T> longer = shorter;
                longer.push_back(element);
                out.push_back(std::move(longer));
            }
        }
        return out;
    }
};

}  // namespace Utils
