#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace engine {

// The channel for failures nobody awaited: exceptions of fire-and-forget routines, of event and
// stream handlers. Each report is logged as an error with its context ("where") and passed to
// the observer, if one is set. Thread-safe. Cancellation is never reported.
class FailureReport {
public:
    using Observer = std::function<void(std::string_view where, std::exception_ptr error)>;

    static void Unobserved(std::string_view where, std::exception_ptr error);
    // Replaces the observer; returns the previous one. Tests use it to count reports.
    static Observer SetObserver(Observer observer);
    // The message of an exception_ptr, "unknown exception" when it is not a std::exception.
    static std::string Describe(std::exception_ptr error);
};

}  // namespace engine
