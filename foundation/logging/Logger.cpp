/*
 * Sends log lines to the engine log, the remote log service or both, depending on the build and on
 * a switch driven by the remote configuration. Log and LogError meet in Write, which asks RouteFor
 * where a line goes. Initialize subscribes to the configuration, and each value received sets the
 * switch anew from the whitelists, the sample rate and the plugged-in sources. Sources set after a
 * decision count only from the next configuration value.
 */
#include "foundation/logging/Logger.h"

#include "engine/base/Log.h"
#include "foundation/config/PlatformUtils.h"
#include "platform/remotelog/IRemoteLogService.h"

#include <algorithm>
#include <mutex>

std::atomic<bool> Logger::shouldLogToRemoteLog{false};

namespace {
std::mutex gSourcesMutex;
Logger::Sources gSources;

// Returns a copy so the callbacks run without the lock. A callback that called SetSources while
// the mutex was held would deadlock.
Logger::Sources CurrentSources() {
    std::lock_guard lock(gSourcesMutex);
    return gSources;
}
}  // namespace

engine::CancellationSource& Logger::cts() {
    static engine::CancellationSource source;
    return source;
}

Logger::Route Logger::RouteFor(bool isEditor, bool remoteSwitch) {
    Route route;
    // The editor writes to the console; the switch adds a console line and a remote line. In the
    // editor the switch is never on, so a line is written once.
    route.console = isEditor || remoteSwitch;
    route.remote = remoteSwitch;
    return route;
}

void Logger::Write(bool error, std::string_view message) {
    // Relaxed order is enough because no other data depends on the flag; a line written during a
    // change may follow either state.
    Route route = RouteFor(PlatformUtils::isEditor, shouldLogToRemoteLog.load(std::memory_order_relaxed));
    if (route.console) {
        if (error) {
            engine::LogError(message);
        } else {
            engine::LogInfo(message);
        }
    }
    if (route.remote) {
        platform::IRemoteLogService::Current().Log(error ? platform::RemoteLogLevel::Error : platform::RemoteLogLevel::Debug,
                                                   kRemoteTag, message);
    }
}

void Logger::Log(std::string_view message) { Write(false, message); }
void Logger::LogError(std::string_view message) { Write(true, message); }

void Logger::Initialize(const engine::Observable<RemoteConfig>& remoteConfig) {
    remoteConfig.Subscribe([](const RemoteConfig& config) { HandleRemoteConfigUpdate(config); }).AddTo(cts().Token());
}

void Logger::HandleRemoteConfigUpdate(const RemoteConfig& config) {
    bool enabled = DetermineShouldLogToRemoteLog(config);
    // Stored before the message is logged: the Enabled line already reaches the remote service,
    // while on a device the Disabled line goes nowhere.
    shouldLogToRemoteLog = enabled;
    Log(enabled ? "Enabled sending logs to the remote log service" : "Disabled sending logs to the remote log service");
}

void Logger::SetSources(Sources sources) {
    std::lock_guard lock(gSourcesMutex);
    gSources = std::move(sources);
}

bool Logger::DetermineShouldLogToRemoteLog(const RemoteConfig& config) {
    return DetermineShouldLogToRemoteLog(platform::IRemoteLogService::Current().IsInitialized(), PlatformUtils::isEditor,
                                         config, CurrentSources());
}

bool Logger::DetermineShouldLogToRemoteLog(bool serviceInitialized, bool isEditor, const RemoteConfig& config,
                                           const Sources& sources) {
    if (!serviceInitialized || isEditor) return false;
    if (sources.currentUserId) {
        std::optional<std::string> userId = sources.currentUserId();
        // An absent or empty id never counts as whitelisted, and the decision moves on to the
        // device model.
        if (userId && !userId->empty()) {
            const auto& ids = config.remoteLogWhitelistUserIds;
            if (std::find(ids.begin(), ids.end(), *userId) != ids.end()) return true;
        }
    }
    std::string model = sources.deviceModel ? sources.deviceModel() : std::string();
    for (const std::string& entry : config.remoteLogWhitelistDeviceModels) {
        if (entry.find(model) != std::string::npos) return true;
    }
    // Without a seed source the seed is 1, so only a sample rate of at least 1 turns the switch
    // on. A rate of 0.1 accepts seed 0.1 but not 0.1001.
    float seed = sources.userSeed ? sources.userSeed() : 1.0f;
    return config.remoteLogSampleRate >= seed;
}
