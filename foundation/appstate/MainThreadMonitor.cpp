/*
 * Detects a blocked main thread with two loops that share one state object. One stamps the time on
 * the main thread, and the other compares that stamp with the clock from the thread pool and
 * reports it when too old. Resume starts both loops under a new run number, and Suspend only
 * changes the state, which the loops notice at their next check.
 */
#include "foundation/appstate/MainThreadMonitor.h"

#include "engine/async/Awaitables.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

// The loops hold their own reference to the shared state, so it outlives the monitor while they
// wind down.
MainThreadMonitor::MainThreadMonitor() : shared_(std::make_shared<Shared>()) {
    shared_->mainTimestamp = AppClock::LocalNowMilliseconds();
}

// Retires the loops; they end at their next wake-up.
MainThreadMonitor::~MainThreadMonitor() {
    shared_->state = State::Suspended;
    ++shared_->generation;
}

MainThreadMonitor::State MainThreadMonitor::state() const { return shared_->state; }

double MainThreadMonitor::mainTimestamp() const { return shared_->mainTimestamp; }

void MainThreadMonitor::Resume() {
    // A second Resume while running is ignored, so one run never has two pairs of loops.
    if (shared_->state != State::Suspended) return;
    // Without a fresh stamp, the time spent suspended would look like a block at the first check.
    shared_->mainTimestamp = AppClock::LocalNowMilliseconds();
    // The new number sets this run apart from loops of an earlier one that may still be asleep
    // when the state returns to Running.
    uint64_t run = ++shared_->generation;
    shared_->state = State::Running;
    MainThreadHandler(shared_, run).Forget("MainThreadMonitor.MainThreadHandler");
    MonitoringThreadHandler(shared_, run).Forget("MainThreadMonitor.MonitoringThreadHandler");
}

void MainThreadMonitor::Suspend() {
    if (shared_->state == State::Running) shared_->state = State::Suspended;
}

engine::Task<> MainThreadMonitor::MainThreadHandler(std::shared_ptr<Shared> shared, uint64_t run) {
    while (shared->IsCurrent(run)) {
        co_await engine::SwitchToMainThread();
        // This stamp stops advancing while the main thread is busy, which is what the other loop
        // measures.
        shared->mainTimestamp = AppClock::LocalNowMilliseconds();
        co_await engine::Delay(mainThreadTimerInterval / 1000.0);
    }
    Logger::Log("[MainThreadMonitor]: mainThreadHandler finished.");
}

engine::Task<> MainThreadMonitor::MonitoringThreadHandler(std::shared_ptr<Shared> shared, uint64_t run) {
    Logger::Log("[MainThreadMonitor]: monitoringThreadHandler started.");
    co_await CheckBody(shared, run);
    co_await engine::SwitchToMainThread();
    Logger::Log("[MainThreadMonitor]: monitoringThreadHandler finished.");
}

engine::Task<> MainThreadMonitor::CheckBody(std::shared_ptr<Shared> shared, uint64_t run) {
    while (shared->IsCurrent(run)) {
        // The check must leave the main thread, or a block would hold it up too.
        co_await engine::SwitchToThreadPool();
        double staleTime = AppClock::LocalNowMilliseconds() - shared->mainTimestamp;
        if (staleTime > alterTimeInterval) {
            // The report waits until the main thread is free again, but staleTime was taken before
            // the switch, so it gives the stamp's age at the check, not the full length of the
            // block.
            co_await engine::SwitchToMainThread();
            Logger::Log(fmt::format("[MainThreadMonitor]: main thread blocked for {}ms", staleTime));
            AnalyticsManager::shared().MainThreadBlocked(staleTime);
        }
        // The frame loop counts the delay, and it is registered from the main thread.
        co_await engine::SwitchToMainThread();
        co_await engine::Delay(monitoringThreadTimerInterval / 1000.0);
    }
}
