#pragma once

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

// A test engine whose wall clock moves with its frames, recording analytics services, a fake
// device and scratch stores. StartRun/EndRun bracket one simulated process run.
class AppStateFixture : public ::testing::Test {
protected:
    static constexpr double kEpoch = 1767000000.0;

    void SetUp() override;
    void TearDown() override;

    // A new engine (a new process); the stores and the services' recordings stay.
    void StartRun();
    // Ends the run as a process death does: no quit notification.
    void EndRun();

    engine::testing::TestEngine& test() { return *engine_; }
    // Runs frames for `seconds` of wall time, the clock moving with each frame.
    void RunFor(double seconds, double dt = engine::testing::TestEngine::kFrame);
    // One frame that takes `seconds` of wall time (a blocked main thread).
    void BlockFor(double seconds);
    // Waits until the workers have finished every job posted so far (the watchdog's checks), so
    // a check sees the wall clock of the frame that started it.
    void SettleWorkers();
    // Wall time passing without frames (the app in the background).
    void Idle(double seconds) { wall_ = wall_.load() + seconds; }

    std::vector<std::string> EventNames() const;
    std::vector<nlohmann::ordered_json> Events(const std::string& name) const;

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    std::shared_ptr<platform::RecordingProductAnalytics> product;
    std::shared_ptr<platform::RecordingEngagement> engagement;
    std::shared_ptr<platform::RecordingAttribution> attribution;
    std::shared_ptr<platform::FakeDeviceStatus> device;

private:
    std::atomic<double> wall_{kEpoch};
    std::unique_ptr<engine::testing::TestEngine> engine_;
};
