#pragma once

#include "engine/async/Task.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/DownloadHandle.h"
#include "engine/content/SceneLoadHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

// What the landing's loaders ask of the remote content system and the device: download sizes,
// dependency downloads, scene loads and unloads, cache clearing, handle release, the location
// rewrite hook and the free space. Main thread.
class ISceneContentSystem {
public:
    virtual ~ISceneContentSystem() = default;

    virtual engine::Task<int64_t> GetDownloadSizeAsync(const std::string& key) = 0;
    // The handle is kept by the caller and not released automatically.
    virtual engine::DownloadHandle DownloadDependencies(const std::string& key) = 0;
    virtual engine::SceneLoadHandle LoadScene(const std::string& key, engine::LoadSceneMode mode, bool activateOnLoad,
                                              int priority) = 0;
    virtual engine::Task<void> UnloadSceneAsync(engine::SceneLoadHandle handle, bool releaseHandle) = 0;
    virtual engine::Task<bool> ClearDependencyCacheAsync(const std::string& key) = 0;
    virtual void Release(engine::DownloadHandle handle) = 0;
    // One asset by its reference (content key).
    virtual engine::AssetHandle LoadAsset(const std::string& key) = 0;
    virtual void Release(engine::AssetHandle handle) = 0;
    virtual void SetLocationRewrite(engine::ContentSystem::LocationRewrite rewrite) = 0;
    // Free space of the storage the content cache lives on, in whole MB.
    virtual int32_t AvailableSpaceInMB() = 0;

    // The app's: the engine's shared content system and the free space of its cache folder.
    static ISceneContentSystem& Current();
    // Tests put a double in; none goes back to the app's.
    static void SetCurrent(std::shared_ptr<ISceneContentSystem> system);

    // Switches the app's scene content to remote content: the catalogue file's entries, fetched
    // from `contentUrl` (http or https) into `cacheFolder`, callbacks handed to `dispatch`. A
    // catalogue that cannot be read, or a URL that is not http(s), is logged and leaves an empty
    // catalogue, so every key then fails with a message the loading screen shows. Empty URL: back
    // to the shipped content.
    static void UseRemoteContent(const std::string& contentUrl, const std::filesystem::path& catalogFile,
                                 const std::filesystem::path& cacheFolder, engine::DispatchQueue::Target dispatch);
};

}  // namespace Fizzmoor::Common
