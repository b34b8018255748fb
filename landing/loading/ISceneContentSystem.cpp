/*
 * Connects the landing flow to the engine's content systems and measures the disk space left for
 * their cache. Current returns the system installed with SetCurrent, or else one app-wide adapter
 * that forwards each call to the remote system if there is one and to the shipped one if not.
 * UseRemoteContent decides which of the two it is, so call it before content is requested or a
 * location rewrite is installed.
 */
#include "landing/loading/ISceneContentSystem.h"

#include "engine/base/Log.h"

#include <sys/statvfs.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>

namespace Fizzmoor::Common {
namespace {

// The shared engine content system, with the free space of the filesystem its cache is on.
class EngineSceneContentSystem final : public ISceneContentSystem {
public:
    // The remote system, when the app uses remote content; the shipped one otherwise.
    std::unique_ptr<engine::ContentSystem> remote;
    // Looked up at each call, so a change made by UseRemoteContent applies from the next call on.
    engine::ContentSystem& System() { return remote ? *remote : engine::ContentSystem::Shared(); }

    // Content on the device (the shipped catalogue) is copied when loaded: no download.
    engine::Task<int64_t> GetDownloadSizeAsync(const std::string& key) override {
        return System().GetRemoteDownloadSizeAsync(key);
    }
    engine::DownloadHandle DownloadDependencies(const std::string& key) override {
        return System().DownloadDependencies(key);
    }
    engine::SceneLoadHandle LoadScene(const std::string& key, engine::LoadSceneMode mode, bool activateOnLoad,
                                      int priority) override {
        return System().LoadScene(key, mode, activateOnLoad, priority);
    }
    engine::Task<void> UnloadSceneAsync(engine::SceneLoadHandle handle, bool releaseHandle) override {
        return System().UnloadSceneAsync(std::move(handle), releaseHandle);
    }
    engine::Task<bool> ClearDependencyCacheAsync(const std::string& key) override {
        return System().ClearDependencyCacheAsync(key);
    }
    void Release(engine::DownloadHandle handle) override { handle.Release(); }
    engine::AssetHandle LoadAsset(const std::string& key) override { return System().LoadAsset(key); }
    void Release(engine::AssetHandle handle) override { handle.Release(); }
    void SetLocationRewrite(engine::ContentSystem::LocationRewrite rewrite) override {
        // The rewrite goes only to the system in use now; UseRemoteContent does not carry it over
        // to the one it builds.
        System().SetLocationRewrite(std::move(rewrite));
    }
    int32_t AvailableSpaceInMB() override {
        // The cache folder may not exist yet: measure its nearest existing parent.
        std::filesystem::path folder = System().CacheFolder();
        // With an error code the existence test reports failures as "not there" instead of
        // throwing.
        std::error_code error;
        while (!folder.empty() && !std::filesystem::exists(folder, error)) folder = folder.parent_path();
        // A relative path with no existing part ends up empty; it is measured from the working
        // directory.
        if (folder.empty()) folder = ".";
        struct statvfs info {};
        if (statvfs(folder.c_str(), &info) != 0) {
            engine::LogError("[Addressable] Cannot read the free space of " + folder.string());
            // Zero makes an unreadable disk count as full.
            return 0;
        }
        // Counts the blocks open to ordinary processes, widened before multiplying: 2,621,440
        // blocks of 4,096 bytes are 10,737,418,240 bytes, or 10,240 MB. The division rounds down.
        unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
        unsigned long long mb = bytes / (1024ull * 1024ull);
        // Capped, because a larger value would not fit the 32-bit result.
        return mb > static_cast<unsigned long long>(std::numeric_limits<int32_t>::max())
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(mb);
    }
};

EngineSceneContentSystem& AppSystem() {
    static EngineSceneContentSystem system;
    return system;
}

std::shared_ptr<ISceneContentSystem>& ISceneContentSystemSlot() {
    static std::shared_ptr<ISceneContentSystem> slot;
    return slot;
}

}  // namespace

ISceneContentSystem& ISceneContentSystem::Current() {
    // An installed system takes precedence; with none, callers get the app's adapter.
    if (ISceneContentSystemSlot()) return *ISceneContentSystemSlot();
    return AppSystem();
}

void ISceneContentSystem::UseRemoteContent(const std::string& contentUrl, const std::filesystem::path& catalogFile,
                                           const std::filesystem::path& cacheFolder,
                                           engine::DispatchQueue::Target dispatch) {
    EngineSceneContentSystem& app = AppSystem();
    // The previous remote system is destroyed first, so with an empty URL the adapter falls back
    // to the shipped content.
    app.remote.reset();
    if (contentUrl.empty()) return;
    engine::ContentCatalog catalog;
    bool secure = contentUrl.rfind("https://", 0) == 0 || contentUrl.rfind("http://", 0) == 0;
    if (!secure) {
        engine::LogError("[Addressable] The content URL must be http or https; no remote content is available");
    } else {
        try {
            std::ifstream stream(catalogFile, std::ios::binary);
            // Thrown only as far as the handler below, which logs it and goes on with an empty
            // catalogue.
            if (!stream.is_open()) throw std::runtime_error("cannot open " + catalogFile.string());
            std::stringstream text;
            text << stream.rdbuf();
            nlohmann::json document = nlohmann::json::parse(text.str());
            // A key can only be set on an object, and a null document would otherwise silently
            // become one.
            if (!document.is_object()) throw std::runtime_error("the catalogue is not a JSON object");
            // Replaces any location in the file, so the URL passed in decides where content comes
            // from.
            document["location"] = contentUrl;
            catalog = engine::ContentCatalog::Parse(document.dump(), catalogFile.parent_path());
            engine::LogInfo("[Addressable] Remote content from " + contentUrl);
        } catch (const std::exception& error) {
            engine::LogError(std::string("[Addressable] Cannot read the content catalogue: ") + error.what() +
                             "; no remote content is available");
            catalog = engine::ContentCatalog();
        }
    }
    // Built even after an error, with an empty catalogue: the adapter then uses this system and
    // does not fall back to the shipped one.
    app.remote = std::make_unique<engine::ContentSystem>(std::move(catalog), cacheFolder);
    app.remote->SetDispatchTarget(std::move(dispatch));
}

void ISceneContentSystem::SetCurrent(std::shared_ptr<ISceneContentSystem> system) { ISceneContentSystemSlot() = std::move(system); }

}  // namespace Fizzmoor::Common
