/*
 * Turns addresses relative to the configured root into content keys and loads audio and video
 * clips by them. OnCreated registers the loaders that make a typed asset from the files of a
 * loaded item. GetMusic and GetInstructionVideo then check the configuration, build the key and
 * pass it to LoadAsset. Loaders are registered with the content system set on the component, or
 * with the shared one when none is set.
 */
#include "buildingblocks/kit/RemoteAssetManager.h"

namespace Rhythm {

void RemoteAssetManager::OnCreated() {
    Singleton<RemoteAssetManager>::OnCreated();
    if (!willKillItself) RegisterAssetLoaders(Content());
}

engine::ContentSystem& RemoteAssetManager::Content() const {
    return contentSystem ? *contentSystem : engine::ContentSystem::Shared();
}

const BBConfig& RemoteAssetManager::RequireConfig() const {
    if (!bbConfig) throw std::logic_error("RemoteAssetManager: bbConfig is not set");
    return *bbConfig;
}

std::vector<engine::AssetHandle>& RemoteAssetManager::LoadedHandles() {
    // One list shared by all instances; being a function-local static, it is created on first use
    // and outlives the component.
    static std::vector<engine::AssetHandle> handles;
    return handles;
}

std::string RemoteAssetManager::GetRemoteFullPath(const std::string& relativePath) const {
    // Slashes at the join are stripped from both sides so that exactly one remains: root "kit//"
    // and path "/a.ogg" give "kit/a.ogg". Without a configuration the root is empty and the result
    // starts with a slash.
    std::string root = bbConfig ? bbConfig->musicGameRootPathForRemote : std::string();
    while (!root.empty() && root.back() == '/') root.pop_back();
    size_t start = 0;
    while (start < relativePath.size() && relativePath[start] == '/') ++start;
    return root + "/" + relativePath.substr(start);
}

std::optional<std::string> RemoteAssetManager::GetInstructionalVideoFullRemotePath(
    const std::optional<std::string>& relativePath) const {
    if (!relativePath || relativePath->empty()) return std::nullopt;
    return GetRemoteFullPath(*relativePath);
}

engine::Task<std::shared_ptr<engine::AudioClip>> RemoteAssetManager::GetMusic(std::string remoteAddress) {
    // This is not a coroutine, so a missing configuration throws to the caller at once instead of
    // through the task.
    RequireConfig();
    return LoadAsset<engine::AudioClip>(GetRemoteFullPath(remoteAddress));
}

engine::Task<std::shared_ptr<VideoClip>> RemoteAssetManager::GetInstructionVideo(std::optional<std::string> relativePath) {
    RequireConfig();
    std::optional<std::string> path = GetInstructionalVideoFullRemotePath(relativePath);
    // A missing or empty path is a normal case: the caller gets a completed task with a null clip,
    // and nothing is loaded.
    if (!path) {
        engine::CompletionSource<std::shared_ptr<VideoClip>> none;
        none.SetResult(nullptr);
        return none.GetTask();
    }
    return LoadAsset<VideoClip>(*path);
}

void RemoteAssetManager::RegisterAssetLoaders(engine::ContentSystem& content) {
    // std::any gives a value back only under its exact type, so the shared_ptr type stored here
    // must match what the reader casts to. Only the first file of the content is used.
    content.RegisterAssetLoader(kAudioClipType, [](const engine::LoadedContent& loaded) -> std::any {
        if (loaded.files.empty()) throw engine::ContentException("audio clip \"" + loaded.key + "\" has no file");
        std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::Load(loaded.files.front().string());
        if (!clip) throw engine::ContentException("audio clip \"" + loaded.key + "\" could not be decoded");
        return clip;
    });
    content.RegisterAssetLoader(kVideoClipType, [](const engine::LoadedContent& loaded) -> std::any {
        if (loaded.files.empty()) throw engine::ContentException("video clip \"" + loaded.key + "\" has no file");
        return std::make_shared<VideoClip>(VideoClip{loaded.files.front()});
    });
    content.RegisterAssetLoader(kTextAssetType, [](const engine::LoadedContent& loaded) -> std::any {
        if (loaded.files.empty()) throw engine::ContentException("text asset \"" + loaded.key + "\" has no file");
        std::shared_ptr<TextAsset> text = TextAsset::Load(loaded.files.front());
        if (!text) throw engine::ContentException("text asset \"" + loaded.key + "\" could not be read");
        return text;
    });
}

}  // namespace Rhythm
