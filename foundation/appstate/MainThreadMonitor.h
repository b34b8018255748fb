#pragma once

#include "engine/async/Task.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Detects stalls of the main thread while the app is in front. One loop stamps the time on the
// main thread every 3 s; another checks on a worker every 4 s how old the stamp is and reports a
// stamp older than 5 s ("main_thread_blocked"). Both loops wait with frame-timed, scaled delays,
// so they stand still while the frame loop does not run (background, a blocked main thread, a
// time scale of 0) and a stall is measured once frames run again.
//
// Resume and Suspend are main-thread calls. Each Resume after a Suspend starts a new pair of loops
// and retires the previous pair, even one that has not woken up yet, so one stall is reported once.
// The loops hold only shared state, so the monitor may be destroyed while they wait.
class MainThreadMonitor {
public:
    enum class State { Suspended = 0, Running = 1 };

    static constexpr int mainThreadTimerInterval = 3000;        // ms, stamping period
    static constexpr int monitoringThreadTimerInterval = 4000;  // ms, checking period
    static constexpr int alterTimeInterval = 5000;              // ms, stall threshold

    MainThreadMonitor();
    ~MainThreadMonitor();
    MainThreadMonitor(const MainThreadMonitor&) = delete;
    MainThreadMonitor& operator=(const MainThreadMonitor&) = delete;

    void Resume();
    void Suspend();

    State state() const;
    // Local wall-clock milliseconds of the last stamp.
    double mainTimestamp() const;

private:
    struct Shared {
        std::atomic<State> state{State::Suspended};
        std::atomic<double> mainTimestamp{0.0};
        std::atomic<uint64_t> generation{0};
        bool IsCurrent(uint64_t run) const { return state == State::Running && generation == run; }
    };

    static engine::Task<> MainThreadHandler(std::shared_ptr<Shared> shared, uint64_t run);
    static engine::Task<> MonitoringThreadHandler(std::shared_ptr<Shared> shared, uint64_t run);
    static engine::Task<> CheckBody(std::shared_ptr<Shared> shared, uint64_t run);

    std::shared_ptr<Shared> shared_;
};
