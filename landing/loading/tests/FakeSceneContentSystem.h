/*
 * Stands in for the content system in tests by handing out handles whose state the test keeps and
 * changes. Loading code calls the overrides, which record the call and create a shared state; the
 * test then looks that state up by key and moves it on, finishes it or fails it, and the handle
 * sees the change. Size queries, unloads and cache clearing answer from preset fields instead of
 * waiting to be driven. A download or asset must therefore be requested before the test can drive
 * it, since the lookups throw for an unknown key.
 */
#pragma once

#include "landing/loading/ISceneContentSystem.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A content system whose downloads and unloads the test drives by hand.
class FakeSceneContentSystem final : public ISceneContentSystem {
public:
    // Bytes to download per key; a key without an entry counts as 0, that is, nothing to fetch.
    std::map<std::string, int64_t> sizes;
    // An entry here wins over `sizes`: the size query throws its text.
    std::map<std::string, std::string> sizeErrors;
    int32_t freeMB = 1000;
    // Holds the newest download for each key. A repeated request replaces the state, so the
    // driving methods no longer reach the earlier handle's download.
    std::map<std::string, std::shared_ptr<engine::detail::DownloadState>> downloads;
    // Keys in the order the scene loads were requested, repeats included.
    std::vector<std::string> loads;
    std::vector<engine::SceneLoadHandle> loadHandles;
    std::string unloadError;
    int unloads = 0;
    int releases = 0;
    std::string clearError;
    bool clearResult = true;
    engine::ContentSystem::LocationRewrite rewrite;

    engine::Task<int64_t> GetDownloadSizeAsync(const std::string& key) override { return Size(key); }
    engine::DownloadHandle DownloadDependencies(const std::string& key) override {
        auto state = std::make_shared<engine::detail::DownloadState>();
        state->key = key;
        // The total is fixed when the download starts; changing `sizes` later affects only new
        // requests.
        state->download.TotalBytes = sizes.count(key) ? sizes[key] : 0;
        downloads[key] = state;
        return engine::DownloadHandle(state);
    }
    // When set, a scene load loads the registered scene named by its key (its content counts as
    // on the device); otherwise loads are only recorded and never end.
    bool loadRegisteredScenes = false;

    engine::SceneLoadHandle LoadScene(const std::string& key, engine::LoadSceneMode mode, bool activate, int) override {
        loads.push_back(key);
        auto state = std::make_shared<engine::detail::SceneLoadState>();
        state->key = key;
        if (loadRegisteredScenes) {
            state->sceneName = key;
            state->mode = mode;
            state->activateOnLoad = activate;
            // This state is filled in without its mutex because no handle to it exists yet.
            auto present = std::make_shared<engine::detail::DownloadState>();
            present->key = key;
            present->status = engine::OperationStatus::Succeeded;
            present->download.IsDone = true;
            state->download = engine::DownloadHandle(present);
        }
        loadHandles.emplace_back(state);
        return loadHandles.back();
    }
    engine::Task<void> UnloadSceneAsync(engine::SceneLoadHandle, bool) override { return Unload(); }
    engine::Task<bool> ClearDependencyCacheAsync(const std::string&) override { return Clear(); }
    void Release(engine::DownloadHandle handle) override {
        ++releases;
        handle.Release();
    }
    std::map<std::string, std::shared_ptr<engine::detail::AssetState>> assets;
    int assetReleases = 0;
    engine::AssetHandle LoadAsset(const std::string& key) override {
        auto state = std::make_shared<engine::detail::AssetState>();
        state->key = key;
        assets[key] = state;
        return engine::AssetHandle(state);
    }
    void Release(engine::AssetHandle handle) override {
        // Asset releases are counted apart from download releases, so a test can check one without
        // the other.
        ++assetReleases;
        handle.Release();
    }
    // Ends an asset load; callbacks run inside, as the content system's dispatch would run them.
    void FinishAsset(const std::string& key, std::any value, bool ok = true) {
        // A failure is passed on as an exception pointer, a success as a null one. `at` throws
        // std::out_of_range when the key was never loaded.
        assets.at(key)->Finish(std::move(value), ok ? nullptr : std::make_exception_ptr(std::runtime_error("no such asset")));
    }
    void SetLocationRewrite(engine::ContentSystem::LocationRewrite r) override { rewrite = std::move(r); }
    int32_t AvailableSpaceInMB() override { return freeMB; }

    // Moves a running download on.
    void Progress(const std::string& key, int64_t downloaded) {
        // The lock guards against a reader on another thread seeing a half-made change; status and
        // IsDone stay as they are, so the download goes on running.
        std::lock_guard lock(downloads.at(key)->mutex);
        downloads.at(key)->download.DownloadedBytes = downloaded;
    }
    void Succeed(const std::string& key) {
        auto& state = *downloads.at(key);
        std::lock_guard lock(state.mutex);
        // The byte count is raised to the total, so a reader never sees a finished download at
        // less than its full size.
        state.download.DownloadedBytes = state.download.TotalBytes;
        state.download.IsDone = true;
        state.status = engine::OperationStatus::Succeeded;
    }
    void Fail(const std::string& key, const std::string& cause) {
        auto& state = *downloads.at(key);
        std::lock_guard lock(state.mutex);
        state.download.IsDone = true;
        state.status = engine::OperationStatus::Failed;
        try {
            try {
                throw std::runtime_error(cause);
            } catch (...) {
                // throw_with_nested has to run inside the catch block to pick up the cause. The
                // stored error then has two levels: "download of <key> failed" outside and the
                // given cause within. The byte count stays where the download broke off.
                std::throw_with_nested(std::runtime_error("download of " + key + " failed"));
            }
        } catch (...) {
            state.error = std::current_exception();
        }
    }

private:
    // The key is taken by value because a coroutine may run on after the caller's string is gone.
    // As this is a coroutine, the throw goes to the task's promise.
    engine::Task<int64_t> Size(std::string key) {
        if (sizeErrors.count(key)) throw std::runtime_error(sizeErrors[key]);
        co_return sizes.count(key) ? sizes[key] : 0;
    }
    engine::Task<void> Unload() {
        // Counted before the error check, so failed unloads are included.
        ++unloads;
        if (!unloadError.empty()) throw std::runtime_error(unloadError);
        co_return;
    }
    engine::Task<bool> Clear() {
        if (!clearError.empty()) throw std::runtime_error(clearError);
        co_return clearResult;
    }
};

}  // namespace Fizzmoor::Common
