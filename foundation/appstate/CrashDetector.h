#pragma once

#include "engine/reactive/Subscription.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

// Remembers in the preference store what the running process is doing, so that the next run can
// tell whether this one ended abnormally. Created on first use; its creation reports what the
// previous run left ("crash_detection", and "app_was_crashed" after an unclean end in front).
// Main thread only.
class CrashDetector {
public:
    enum class Key { AppVersion = 0, OSVersion = 1, AppStartTime = 2, ActiveScene = 3, AppState = 4, AppWillTerminate = 5 };

    static constexpr const char* prefix = "CrashDetector:";

    ~CrashDetector() { sceneSubscription_.Dispose(); }

    static CrashDetector& instance();
    // Drops the instance, as a new process would start without one.
    static void ResetInstance();

    // The member name ("AppState").
    static std::string KeyName(Key key);
    // None when the preference does not exist.
    std::optional<std::string> Get(Key key) const;
    // None deletes the preference.
    void Set(Key key, const std::optional<std::string>& value);
    // Stores the running app's version, the system description and the launch time (UTC Unix
    // seconds), so the next run can compare them.
    void SetLaunchParameters();
    void OnActiveSceneChanged(engine::Scene* previous, engine::Scene* next);

private:
    CrashDetector() = default;
    static void Initialize();

    static std::unique_ptr<CrashDetector> optionalInstance;
    engine::Subscription sceneSubscription_;
};
