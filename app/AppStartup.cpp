#include "app/AppStartup.h"

#include "engine/base/Log.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "platform/device/DeviceInfo.h"

namespace app {

bool PrepareApp(engine::Engine& engine) {
    engine::SceneManager::AddAfterFirstSceneLoadedHook("SaveFileWrapper.ResetState",
                                                       [] { LocalPersistence::SaveFileWrapper::ResetState(); });
    engine::SceneManager::AddAfterFirstSceneLoadedHook("DebugOptions.Current", [] { DebugOptions::CreateCurrent(); });

    Logger::SetSources(Logger::Sources{
        // No backend user is logged in before the gateway exists.
        [] { return std::optional<std::string>(); },
        [] { return platform::DeviceInfo::deviceModel(); },
        [] { return PlayerPrefsStore::userSeed(); },
    });

    engine::Scheduler& scheduler = engine.scheduler();
    engine::ContentSystem::Shared().SetDispatchTarget([&scheduler](auto work) { scheduler.Post(std::move(work)); });

    try {
        GlobalConfig::instance();
    } catch (const std::exception& error) {
        engine::LogError(std::string("jollyhop: ") + error.what());
        return false;
    }
    return true;
}

bool ApplyDebugOptions(const std::vector<std::pair<std::string, std::string>>& options) {
    if (options.empty()) return true;
    DebugOptions* debug = DebugOptions::Current();
    if (!debug) {
        engine::LogError("jollyhop: developer options are not available");
        return false;
    }
    bool ok = true;
    for (const auto& [name, value] : options) ok = debug->SetOption(name, value) && ok;
    return ok;
}

}  // namespace app
