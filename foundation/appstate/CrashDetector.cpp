/*
 * Uses a few prefixed preferences as a note from one run to the next. Creating the instance reads
 * the old values, reports them, decides whether the last run crashed, clears them and writes this
 * run's starting values. Afterwards Set and the scene subscription keep the note current. The
 * order matters, because old and new values share the same keys.
 */
#include "foundation/appstate/CrashDetector.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <cmath>

std::unique_ptr<CrashDetector> CrashDetector::optionalInstance;

namespace {
// Both the report and the clearing walk this list, so a key left out of it would be neither
// reported nor removed at launch.
constexpr CrashDetector::Key kKeys[] = {CrashDetector::Key::AppVersion, CrashDetector::Key::OSVersion,
                                        CrashDetector::Key::AppStartTime, CrashDetector::Key::ActiveScene,
                                        CrashDetector::Key::AppState, CrashDetector::Key::AppWillTerminate};

std::string PreferenceKey(CrashDetector::Key key) { return CrashDetector::prefix + CrashDetector::KeyName(key); }
}  // namespace

CrashDetector& CrashDetector::instance() {
    if (!optionalInstance) Initialize();
    return *optionalInstance;
}

void CrashDetector::ResetInstance() { optionalInstance.reset(); }

std::string CrashDetector::KeyName(Key key) {
    switch (key) {
        case Key::AppVersion: return "AppVersion";
        case Key::OSVersion: return "OSVersion";
        case Key::AppStartTime: return "AppStartTime";
        case Key::ActiveScene: return "ActiveScene";
        case Key::AppState: return "AppState";
        case Key::AppWillTerminate: return "AppWillTerminate";
    }
    return std::to_string(static_cast<int>(key));
}

std::optional<std::string> CrashDetector::Get(Key key) const {
    engine::PreferenceStore& store = PlayerPrefsStore::store();
    std::string name = PreferenceKey(key);
    if (!store.HasKey(name)) return std::nullopt;
    return store.GetString(name);
}

void CrashDetector::Set(Key key, const std::optional<std::string>& value) {
    engine::PreferenceStore& store = PlayerPrefsStore::store();
    if (value)
        store.SetString(PreferenceKey(key), *value);
    else
        store.DeleteKey(PreferenceKey(key));
}

void CrashDetector::SetLaunchParameters() {
    auto& device = platform::IDeviceStatus::Current();
    Set(Key::AppVersion, device.appVersion());
    Set(Key::OSVersion, device.operatingSystem());
    Set(Key::AppStartTime, std::to_string(static_cast<int64_t>(std::floor(AppClock::UtcNowSeconds()))));
}

void CrashDetector::OnActiveSceneChanged(engine::Scene*, engine::Scene* next) {
    // A change to no scene keeps the last stored name.
    if (next) Set(Key::ActiveScene, next->name());
}

void CrashDetector::Initialize() {
    if (optionalInstance) return;
    // Stored before the reporting below, so code reached from there that calls instance() gets
    // this object instead of starting a second initialization.
    optionalInstance.reset(new CrashDetector());
    CrashDetector& detector = *optionalInstance;

    AnalyticsValue props = AnalyticsValue::Object();
    for (Key key : kKeys)
        if (std::optional<std::string> value = detector.Get(key)) props.Set(KeyName(key), *value);
    auto& device = platform::IDeviceStatus::Current();
    std::optional<std::string> appVersion = detector.Get(Key::AppVersion);
    std::optional<std::string> osVersion = detector.Get(Key::OSVersion);
    // A missing version counts as different, so the flag is false on a first run as well as after
    // an update.
    props.Set("crash_same_app_version", appVersion.has_value() && *appVersion == device.appVersion());
    props.Set("crash_same_os_version", osVersion.has_value() && *osVersion == device.operatingSystem());

    AnalyticsManager::shared().CrashDetection(props);
    // Takes "active" without a termination mark as a crash. "inactive", no state at all, or
    // "active" with the mark set does not count.
    if (detector.Get(Key::AppState) == "active" && !detector.Get(Key::AppWillTerminate)) {
        Logger::Log("Detected app was terminated abnormally.");
        AnalyticsManager::shared().AppWasCrashed(props);
    }

    // Clears only after the report has been built. A leftover AppWillTerminate would hide a crash
    // of this run from the next one.
    for (Key key : kKeys) detector.Set(key, std::nullopt);
    detector.Set(Key::AppState, "active");
    // Without these the next run could not compare versions.
    detector.SetLaunchParameters();
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        // Goes through optionalInstance rather than capturing the detector, so a notification
        // after ResetInstance does nothing.
        detector.sceneSubscription_ = scenes->activeSceneChanged.Subscribe(
            [](engine::Scene* previous, engine::Scene* next) {
                if (optionalInstance) optionalInstance->OnActiveSceneChanged(previous, next);
            });
    }
    Logger::Log("Initialized CrashDetector.");
}
