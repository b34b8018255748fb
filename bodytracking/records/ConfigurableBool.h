#pragma once

#include <cstdint>

namespace Lumo {

// A configuration asset holding one shared value; holders keep a pointer to the same asset.
class ConfigurableBool {
public:
    bool value = false;
};

class ConfigurableInt {
public:
    std::int32_t value = 0;
};

}  // namespace Lumo
