#pragma once

#include <cstdint>

namespace platform {

// A recording clock: the time, in nanoseconds, that recorded frames and samples are stamped with.
// Read from the main thread, the audio thread and the microphone thread at once.
class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t timestamp() const = 0;
};

}  // namespace platform
