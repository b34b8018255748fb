/*
 * Builds a vector of equal copies; a negative count gives an empty vector instead of converting to
 * a huge size.
 */
#pragma once

#include <vector>

namespace Lumo {

struct ListUtils {
    template <class T>
    static std::vector<T> Repeated(const T& value, int count) {
        return std::vector<T>(count > 0 ? static_cast<std::size_t>(count) : 0, value);
    }
};

}  // namespace Lumo
