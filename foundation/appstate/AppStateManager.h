#pragma once

#include "engine/reactive/Event.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/appstate/MainThreadMonitor.h"
#include "foundation/util/Singleton.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// Follows the app in and out of the foreground for the whole process: keeps the stopwatches of
// the analytics super properties, reports app sessions when the app goes to the background, runs
// the main-thread watchdog only while the app is in front, reports thermal changes, records the
// app state for crash detection and, with the configuration's reset switch on, wipes the stores
// and restarts at "Splash" each time the app comes back. Main thread only.
//
// Its registration survives the reset switch (unlike the other singletons), so the restart scene's
// copy of the component removes itself and this one stays in charge.
class AppStateManager : public TrovaCommon::Singleton<AppStateManager> {
public:
    enum class AppState { Active = 0, Inactive = 1 };

    MainThreadMonitor mainThreadMonitor;
    // UTC seconds of the current foreground session's start; none in the background.
    std::optional<double> appSessionStartTimestamp;
    Stopwatch appSessionTimer;
    Stopwatch appStartTimer;
    static constexpr int32_t appSessionMinDuration = 10;  // seconds
    // The game attached to thermal reports; nothing in the app sets one yet.
    const ActivityBase* activeGame = nullptr;
    std::optional<platform::ThermalState> lastThermalState;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
    void OnAppFocusChanged(bool hasFocus) override;
    void OnAppPauseChanged(bool paused) override;
    void OnAppQuitting() override;
    AppStateManager* GetThis() override { return this; }

    void OnThermalStateChanged(platform::ThermalState state);
    void TrackAppSessionIfNeeded(const std::string& from);
    void SetActiveGame(const ActivityBase* game) { activeGame = game; }
    void UnsetActiveGame(const ActivityBase*) { activeGame = nullptr; }

    // What the restart resets of the scene loader (its download and scene-handle state); the
    // landing plugs it in.
    static void SetResetLoadSceneState(std::function<void()> reset);

private:
    engine::EventHandle thermalHandle_ = 0;
    platform::IDeviceStatus* thermalSource_ = nullptr;
};

class AppStateExtension {
public:
    // "active" or "inactive"; any other value raises std::out_of_range naming "state".
    static std::string ToAnalyticsString(AppStateManager::AppState state);
};
