#include "landing/loading/ISceneContentSystem.h"

#include "engine/base/Log.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <limits>

namespace Fizzmoor::Common {
namespace {

// The shared engine content system, with the free space of the filesystem its cache is on.
class EngineSceneContentSystem final : public ISceneContentSystem {
public:
    engine::Task<int64_t> GetDownloadSizeAsync(const std::string& key) override {
        return engine::ContentSystem::Shared().GetDownloadSizeAsync(key);
    }
    engine::DownloadHandle DownloadDependencies(const std::string& key) override {
        return engine::ContentSystem::Shared().DownloadDependencies(key);
    }
    engine::SceneLoadHandle LoadScene(const std::string& key, engine::LoadSceneMode mode, bool activateOnLoad,
                                      int priority) override {
        return engine::ContentSystem::Shared().LoadScene(key, mode, activateOnLoad, priority);
    }
    engine::Task<void> UnloadSceneAsync(engine::SceneLoadHandle handle, bool releaseHandle) override {
        return engine::ContentSystem::Shared().UnloadSceneAsync(std::move(handle), releaseHandle);
    }
    engine::Task<bool> ClearDependencyCacheAsync(const std::string& key) override {
        return engine::ContentSystem::Shared().ClearDependencyCacheAsync(key);
    }
    void Release(engine::DownloadHandle handle) override { handle.Release(); }
    void SetLocationRewrite(engine::ContentSystem::LocationRewrite rewrite) override {
        engine::ContentSystem::Shared().SetLocationRewrite(std::move(rewrite));
    }
    int32_t AvailableSpaceInMB() override {
        // The cache folder may not exist yet: measure its nearest existing parent.
        std::filesystem::path folder = engine::ContentSystem::Shared().CacheFolder();
        std::error_code error;
        while (!folder.empty() && !std::filesystem::exists(folder, error)) folder = folder.parent_path();
        if (folder.empty()) folder = ".";
        struct statvfs info {};
        if (statvfs(folder.c_str(), &info) != 0) {
            engine::LogError("[Addressable] Cannot read the free space of " + folder.string());
            return 0;
        }
        unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
        unsigned long long mb = bytes / (1024ull * 1024ull);
        return mb > static_cast<unsigned long long>(std::numeric_limits<int32_t>::max())
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(mb);
    }
};

std::shared_ptr<ISceneContentSystem>& Slot() {
    static std::shared_ptr<ISceneContentSystem> slot;
    return slot;
}

}  // namespace

ISceneContentSystem& ISceneContentSystem::Current() {
    if (Slot()) return *Slot();
    static EngineSceneContentSystem system;
    return system;
}

void ISceneContentSystem::SetCurrent(std::shared_ptr<ISceneContentSystem> system) { Slot() = std::move(system); }

}  // namespace Fizzmoor::Common
