#pragma once

#include <cstdint>
#include <functional>

// The wall and stopwatch clocks of the app-state services: the system clocks, or one source of
// seconds that a test drives (then the UTC time is that source's seconds). Thread-safe; the
// watchdog reads it on a worker.
class AppClock {
public:
    // UTC seconds since the Unix epoch.
    static double UtcNowSeconds();
    // Local wall-clock milliseconds; only differences are used.
    static double LocalNowMilliseconds();
    // Monotonic seconds, for stopwatches.
    static double MonotonicSeconds();

    // Empty: back to the system clocks.
    static void SetSource(std::function<double()> seconds);
};

// A stopwatch over AppClock's monotonic seconds.
class Stopwatch {
public:
    void Start();
    void Stop();
    // Zero, then running.
    void Restart();
    bool IsRunning() const { return running_; }
    int64_t ElapsedMilliseconds() const;

private:
    bool running_ = false;
    double startedAt_ = 0.0;
    double accumulated_ = 0.0;
};
