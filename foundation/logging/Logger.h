#pragma once

#include "engine/base/Cancellation.h"
#include "engine/reactive/Observable.h"
#include "foundation/config/RemoteConfig.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The app's own log call. In the editor build it writes to the engine console; on a device it
// writes only while the remote-log switch is on, to the console and to the remote-log service
// (tag "BounceBazaar"). Callable from any thread.
class Logger {
public:
    static constexpr const char* kRemoteTag = "BounceBazaar";

    static void Log(std::string_view message);
    static void LogError(std::string_view message);

    // The remote-log switch; false at start, changed only by HandleRemoteConfigUpdate.
    static std::atomic<bool> shouldLogToRemoteLog;
    // Ends the subscription made by Initialize. Nothing cancels it.
    static engine::CancellationSource& cts();

    // Follows the remote configuration: the current value at once, then every new one.
    static void Initialize(const engine::Observable<RemoteConfig>& remoteConfig);
    static void HandleRemoteConfigUpdate(const RemoteConfig& config);

    // What the remote-log decision reads. Higher layers plug in the backend gateway's current user
    // id (reading it may create the gateway), the device model and the installation's seed; each is
    // asked only when the decision gets to it.
    struct Sources {
        std::function<std::optional<std::string>()> currentUserId;
        std::function<std::string()> deviceModel;
        std::function<float()> userSeed;
    };
    static void SetSources(Sources sources);

    static bool DetermineShouldLogToRemoteLog(const RemoteConfig& config);
    // The decision over explicit inputs.
    static bool DetermineShouldLogToRemoteLog(bool serviceInitialized, bool isEditor, const RemoteConfig& config,
                                              const Sources& sources);

    // Where a line goes for given switch states.
    struct Route {
        bool console = false;
        bool remote = false;
    };
    static Route RouteFor(bool isEditor, bool remoteSwitch);

private:
    static void Write(bool error, std::string_view message);
};
