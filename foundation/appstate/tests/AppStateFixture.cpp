/*
 * Simulates process runs for the app-state tests. SetUp creates the scratch stores and recording
 * services once per test, while StartRun and EndRun replace just the engine and the singletons, so
 * stored data carries over from one run to the next. Time is a single atomic wall clock that
 * AppClock reads, also from workers, and that the frame helpers move together with the engine's
 * frames.
 */
#include "AppStateFixture.h"

#include "foundation/appstate/AppClock.h"
#include "foundation/appstate/CrashDetector.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"

#include <condition_variable>
#include <mutex>

#include <unistd.h>

void AppStateFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests that run at the same time apart; leftovers under
    // the same name are deleted before use.
    folder = std::filesystem::temp_directory_path() /
             ("jh-appstate-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
    saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
    PlayerPrefsStore::UseStore(prefs.get());
    SaveFileUtils::UseStore(saveFile.get());
    product = std::make_shared<platform::RecordingProductAnalytics>();
    engagement = std::make_shared<platform::RecordingEngagement>();
    attribution = std::make_shared<platform::RecordingAttribution>();
    device = std::make_shared<platform::FakeDeviceStatus>();
    platform::IProductAnalyticsService::SetCurrent(product);
    platform::IEngagementService::SetCurrent(engagement);
    platform::IAttributionService::SetCurrent(attribution);
    platform::IDeviceStatus::SetCurrent(device);
    AppClock::SetSource([this] { return wall_.load(); });
    StartRun();
}

void AppStateFixture::TearDown() {
    // The engine goes first, while its components can still reach the stores. The global pointers
    // are then cleared before the stores they point to are destroyed, and the folder is deleted
    // last.
    EndRun();
    AppClock::SetSource({});
    AnalyticsManager::SetAppDurationsSource({});
    PlayerPrefsStore::UseStore(nullptr);
    SaveFileUtils::UseStore(nullptr);
    prefs.reset();
    saveFile.reset();
    std::filesystem::remove_all(folder);
}

void AppStateFixture::StartRun() {
    EndRun();
    engine_ = std::make_unique<engine::testing::TestEngine>();
}

void AppStateFixture::EndRun() {
    // Components are destroyed before the singletons are reset, so what they do while going away
    // cannot leak into the next run's state.
    engine_.reset();
    CrashDetector::ResetInstance();
    AnalyticsManager::ResetState();
}

void AppStateFixture::RunFor(double seconds, double dt) {
    // Adding 0.5 rounds to the nearest count: 0.3 / 0.1 gives 2.9999999999999996, which would be
    // cut to 2 frames but becomes 3.
    int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) {
        // The clock moves before the frame, so code in the frame sees the time at its end.
        // Settling after each frame keeps a worker from reading a later frame's time.
        wall_ = wall_.load() + dt;
        engine_->RunFrames(1, dt);
        SettleWorkers();
    }
}

void AppStateFixture::BlockFor(double seconds) {
    wall_ = wall_.load() + seconds;
    engine_->RunFrames(1, seconds);
    SettleWorkers();
}

void AppStateFixture::SettleWorkers() {
    // One barrier job per worker: each worker takes one only after finishing what it took
    // before, so once all have arrived every earlier job is done.
    struct Barrier {
        std::mutex mutex;
        std::condition_variable changed;
        size_t arrived = 0;
        size_t left = 0;
    };
    engine::WorkerPool& pool = engine_->engine().workers();
    const size_t threads = pool.threadCount();
    // Shared ownership keeps the barrier alive until the last job is released, even if this call
    // has already returned.
    auto barrier = std::make_shared<Barrier>();
    for (size_t i = 0; i < threads; ++i) {
        pool.Post([barrier, threads] {
            std::unique_lock lock(barrier->mutex);
            ++barrier->arrived;
            barrier->changed.notify_all();
            // A worker is held here until all have arrived, so none can take two barrier jobs.
            // Calling this from a worker would deadlock, as that worker could not arrive.
            barrier->changed.wait(lock, [&] { return barrier->arrived >= threads; });
            ++barrier->left;
            barrier->changed.notify_all();
        });
    }
    std::unique_lock lock(barrier->mutex);
    barrier->changed.wait(lock, [&] { return barrier->left >= threads; });
}

std::vector<std::string> AppStateFixture::EventNames() const {
    std::vector<std::string> names;
    for (const auto& event : product->events()) names.push_back(event["event"]);
    return names;
}

std::vector<nlohmann::ordered_json> AppStateFixture::Events(const std::string& name) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& event : product->events())
        if (event["event"] == name) out.push_back(event["properties"]);
    return out;
}
