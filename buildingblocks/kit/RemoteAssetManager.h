#pragma once

#include "buildingblocks/kit/BBConfig.h"
#include "buildingblocks/kit/TextAsset.h"
#include "buildingblocks/kit/VideoClip.h"
#include "foundation/util/RhythmSingleton.h"

#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/content/AssetHandle.h"
#include "engine/content/ContentException.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/TypeName.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Rhythm {

// Loads the kit's audio clips and videos from remote content by key below the configured root.
// Loads are frame-loop tasks on the main thread; a loaded asset stays loaded for the life of the
// app (its handle is never released).
class RemoteAssetManager : public Singleton<RemoteAssetManager> {
public:
    // Catalogue types of the kit's assets: their loaders are registered on the content system.
    static constexpr const char* kAudioClipType = "AudioClip";
    static constexpr const char* kVideoClipType = "VideoClip";
    static constexpr const char* kTextAssetType = "TextAsset";

    std::shared_ptr<BBConfig> bbConfig;
    // The remote content system; the app's shared one when not set.
    engine::ContentSystem* contentSystem = nullptr;

    // Root and relative path joined with exactly one "/".
    std::string GetRemoteFullPath(const std::string& relativePath) const;
    // None for an absent or empty path.
    std::optional<std::string> GetInstructionalVideoFullRemotePath(const std::optional<std::string>& relativePath) const;

    // The asset of that content key as a T. A failed load ends the task with the content
    // system's error; an asset of another type with a ContentException.
    template <class T>
    engine::Task<std::shared_ptr<T>> LoadAsset(std::string address);

    // Throws std::logic_error without a bbConfig.
    engine::Task<std::shared_ptr<engine::AudioClip>> GetMusic(std::string remoteAddress);
    // Completes with null at once for an absent or empty path.
    engine::Task<std::shared_ptr<VideoClip>> GetInstructionVideo(std::optional<std::string> relativePath);

    // Loaders turning the kit's catalogue types into engine::AudioClip, VideoClip and TextAsset.
    static void RegisterAssetLoaders(engine::ContentSystem& content);

    void OnCreated() override;

private:
    engine::ContentSystem& Content() const;
    const BBConfig& RequireConfig() const;
    // Handles kept so loaded assets are never released.
    static std::vector<engine::AssetHandle>& LoadedHandles();
};

template <class T>
engine::Task<std::shared_ptr<T>> RemoteAssetManager::LoadAsset(std::string address) {
    engine::LogInfo("Loading asset: " + address);
    const auto started = std::chrono::steady_clock::now();
    engine::AssetHandle handle = Content().LoadAsset(address);
    LoadedHandles().push_back(handle);
    co_await handle.WhenDone();
    if (std::exception_ptr error = handle.OperationException()) std::rethrow_exception(error);
    const std::shared_ptr<T>* asset = handle.GetResult<std::shared_ptr<T>>();
    if (asset == nullptr) {
        throw engine::ContentException("asset \"" + address + "\" is not a " + engine::TypeName(typeid(T)));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::LogInfo(fmt::format("Loaded asset: {0} loadingTime={1}s", address, seconds));
    co_return *asset;
}

}  // namespace Rhythm
