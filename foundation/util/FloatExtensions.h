#pragma once

#include <string>

namespace Extensions {

class FloatExtensions {
public:
    // The duration bucket of analytics ("less than 10 seconds", "10s - 1min", ... ">= 20min").
    static std::string AsDurationString(float seconds);
};

}  // namespace Extensions
