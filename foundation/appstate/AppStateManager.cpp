/*
 * Turns the engine's lifecycle callbacks into timers, watchdog state, analytics events and
 * crash-detection keys. OnCreated starts the clocks and the watchdog, and OnStarted subscribes to
 * thermal changes and may replay the focus the app already has. From then on, focus changes switch
 * only the watchdog and the stored state, while pausing also closes the session and resuming opens
 * a new one. On resume, the configuration can additionally have the stores wiped before the splash
 * scene loads.
 */
#include "foundation/appstate/AppStateManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/CrashDetector.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"

#include <cmath>
#include <mutex>

namespace {

std::mutex gResetMutex;
std::function<void()> gResetLoadSceneState;

// Reads the timers through Instance() at each call instead of holding a manager pointer, so it
// yields no durations when there is no manager.
std::optional<AnalyticsManager::AppDurations> CurrentDurations() {
    AppStateManager* manager = AppStateManager::Instance();
    if (!manager) return std::nullopt;
    return AnalyticsManager::AppDurations{manager->appSessionTimer.ElapsedMilliseconds(),
                                          manager->appStartTimer.ElapsedMilliseconds()};
}

}  // namespace

std::string AppStateExtension::ToAnalyticsString(AppStateManager::AppState state) {
    switch (state) {
        case AppStateManager::AppState::Active: return "active";
        case AppStateManager::AppState::Inactive: return "inactive";
    }
    throw std::out_of_range("state");
}

void AppStateManager::SetResetLoadSceneState(std::function<void()> reset) {
    std::lock_guard lock(gResetMutex);
    gResetLoadSceneState = std::move(reset);
}

void AppStateManager::OnCreated() {
    TrovaCommon::Singleton<AppStateManager>::OnCreated();
    // A copy that removes itself starts nothing: no hook would ever suspend its watchdog.
    if (willKillItself) return;
    engine::DontDestroyOnLoad(&gameObject());
    mainThreadMonitor.Resume();
    appSessionStartTimestamp = AppClock::UtcNowSeconds();
    appSessionTimer.Start();
    appStartTimer.Start();
    AnalyticsManager::SetAppDurationsSource(CurrentDurations);
}

void AppStateManager::OnStarted() {
    if (willKillItself) return;
    thermalSource_ = &platform::IDeviceStatus::Current();
    // Passing this as owner is what lets OnDestroyed remove the handler, whose lambda would
    // otherwise keep a dangling pointer.
    thermalHandle_ = thermalSource_->thermalStateChanged.Add(
        [this](platform::ThermalState state) { OnThermalStateChanged(state); }, this);
    thermalSource_->StartThermalListener();
    // The engine starts focused and reports only changes; the platforms this app was made for
    // report the first focus at launch, which is what starts crash detection.
    engine::Engine* running = engine::Engine::Current();
    if (running && running->hasFocus() && !running->isPaused()) OnAppFocusChanged(true);
}

void AppStateManager::OnDestroyed() {
    // The source is null if OnStarted never ran or returned early, so there is no subscription to
    // remove.
    if (thermalSource_) thermalSource_->thermalStateChanged.RemoveOwner(this);
    thermalSource_ = nullptr;
    mainThreadMonitor.Suspend();
}

void AppStateManager::OnAppFocusChanged(bool hasFocus) {
    // The first call to instance() reports what the previous run stored, and only then does Set
    // overwrite the state. Writing the preference by another route first would corrupt that
    // report.
    CrashDetector::instance().Set(CrashDetector::Key::AppState,
                                  AppStateExtension::ToAnalyticsString(hasFocus ? AppState::Active : AppState::Inactive));
    if (hasFocus)
        mainThreadMonitor.Resume();
    else
        mainThreadMonitor.Suspend();
}

void AppStateManager::OnAppPauseChanged(bool paused) {
    if (paused) {
        CrashDetector::instance().Set(CrashDetector::Key::AppState, AppStateExtension::ToAnalyticsString(AppState::Inactive));
        mainThreadMonitor.Suspend();
        // Must come before the timestamp is cleared, or the session would be reported as
        // "null_timestamp" with no duration.
        TrackAppSessionIfNeeded("go_to_background");
        appSessionStartTimestamp.reset();
        appSessionTimer.Stop();
        appStartTimer.Stop();
        return;
    }

    CrashDetector::instance().Set(CrashDetector::Key::AppState, AppStateExtension::ToAnalyticsString(AppState::Active));
    mainThreadMonitor.Resume();
    appSessionStartTimestamp = AppClock::UtcNowSeconds();
    // The session timer starts from zero, while the other continues its sum without the time spent
    // paused. After 30 s in front, 60 s paused and 5 s in front again, they read 5000 and 35000
    // ms.
    appSessionTimer.Restart();
    appStartTimer.Start();

    if (!GlobalConfig::instance().resetAppStateOnBackgrounded) return;
    // The first exception skips the remaining wipes and is logged, but the splash scene is still
    // loaded afterwards.
    try {
        std::function<void()> resetLoadSceneState;
        {
            // Copied under the lock and called outside it, so the callback may call
            // SetResetLoadSceneState without deadlock.
            std::lock_guard lock(gResetMutex);
            resetLoadSceneState = gResetLoadSceneState;
        }
        if (resetLoadSceneState) resetLoadSceneState();
        engine::SaveFileStore& saveFile = SaveFileUtils::store();
        for (const std::string& key : saveFile.GetKeys()) saveFile.DeleteKey(key);
        PlayerPrefsStore::store().DeleteAll();
    } catch (const std::exception& error) {
        Logger::LogError(error.what());
    }
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadScene("Splash");
}

void AppStateManager::OnAppQuitting() {
    Logger::Log("App will terminate.");
    // Marks an orderly exit: the next run's crash check needs this key to be absent, so a quit
    // while "active" is not taken for a crash.
    CrashDetector::instance().Set(CrashDetector::Key::AppWillTerminate, "1");
}

void AppStateManager::OnThermalStateChanged(platform::ThermalState state) {
    bool saveMode = thermalSource_ ? thermalSource_->isPowerSaveMode() : false;
    // Sent before lastThermalState is updated, so the event carries both the old and the new
    // state. The first event has no old state.
    AnalyticsManager::shared().TrackDeviceThermalStateChange(lastThermalState, state, saveMode, activeGame);
    lastThermalState = state;
}

void AppStateManager::TrackAppSessionIfNeeded(const std::string& from) {
    AnalyticsManager& analytics = AnalyticsManager::shared();
    if (!appSessionStartTimestamp) {
        analytics.TrackAppSessionNoMinDurationThreshold(std::nullopt, "null_timestamp");
        return;
    }
    // Fractions are dropped before the comparison: 9.9 s becomes 9 and misses the minimum of 10,
    // while 10.2 s becomes 10 and meets it.
    int duration = static_cast<int>(std::trunc(AppClock::UtcNowSeconds() - *appSessionStartTimestamp));
    if (duration >= appSessionMinDuration) analytics.TrackAppSession(duration, from);
    analytics.TrackAppSessionNoMinDurationThreshold(duration, "below_min_time_threshold");
}
