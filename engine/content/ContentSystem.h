#pragma once

#include "engine/content/AssetHandle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/DispatchQueue.h"
#include "engine/content/DownloadHandle.h"
#include "engine/content/SceneLoadHandle.h"
#include "engine/async/Task.h"

#include <any>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// What an asset loader gets: the entry's key and type and its files, already in the cache.
struct LoadedContent {
    std::string key;
    std::string type;
    std::vector<std::filesystem::path> files;
};

// The remote content system: a catalogue of keys, an on-device cache folder, downloads of a key with
// its dependencies (http(s) through libcurl, or copies from a local folder), single assets by key.
//
// A file is cached when "<cache folder>/<its path>" exists with its catalogue size. Downloads run
// on their own worker threads; their callbacks, and asset loaders, run on the thread that drains
// the dispatch queue: Update() (called once per frame by the engine, or by a test), or the target
// set with SetDispatchTarget. Members are called on the main thread; the location rewrite is called
// there too, once for every file location a download resolves, cached files included.
//
// Failures of an operation are reported through its handle, never thrown from a worker; the
// synchronous queries throw ContentException for an unknown or refused key.
class ContentSystem {
public:
    using LocationRewrite = std::function<std::string(const std::string& location)>;
    // Turns an entry's cached files into its asset; runs on the dispatch thread. A throw fails the load.
    using AssetLoader = std::function<std::any(const LoadedContent& content)>;

    ContentSystem(ContentCatalog catalog, std::filesystem::path cacheFolder);
    // Cancels running downloads (they fail with a cancellation cause) and waits for their workers.
    ~ContentSystem();
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;

    // The app's system: catalogue <streaming assets>/content/catalog.json (an unreadable one is
    // logged and gives an empty catalogue), cache <temporary cache>/content.
    static ContentSystem& Shared();

    // The hook every location passes through before it is fetched; none leaves locations as they are.
    void SetLocationRewrite(LocationRewrite rewrite);

    // Bytes still to fetch for the key and its dependencies; 0 when all is cached.
    int64_t GetDownloadSize(std::string_view key) const;
    bool IsCached(std::string_view key) const { return GetDownloadSize(key) == 0; }
    // The part of GetDownloadSize that comes over the network (http and https locations, after the
    // rewrite): files on the device are copied when loaded, which is no download.
    int64_t GetRemoteDownloadSize(std::string_view key) const;

    // Starts fetching every file of the key and its dependencies that is not cached. Always returns
    // a handle: an unknown key, a refused entry or a rewrite that throws give a handle that has
    // already failed (its completion still comes through the dispatch queue).
    DownloadHandle DownloadDependencies(std::string_view key);

    // Awaitable forms of the queries: complete at once, fault with what the query throws.
    Task<int64_t> GetDownloadSizeAsync(std::string_view key) const;
    Task<int64_t> GetRemoteDownloadSizeAsync(std::string_view key) const;
    Task<bool> ClearDependencyCacheAsync(std::string_view key);

    // Loads the scene of a "scene" entry by key through the running scene manager: downloads what
    // is missing (no space check), then requests the entry's registered builder with `mode`, held
    // back until ActivateAsync when `activateOnLoad` is false. `priority` orders nothing here: the
    // scene manager carries loads out in request order. Always returns a handle; an unknown key, an
    // entry that is no scene or a failed download give a failed one. The load goes on only while a
    // handle to it is kept.
    SceneLoadHandle LoadScene(std::string_view key, LoadSceneMode mode = LoadSceneMode::Single,
                              bool activateOnLoad = true, int priority = 100);
    // Unloads the scene a handle loaded; faults when it has not loaded one (or it is already gone).
    // `releaseHandle` releases the handle once the scene is unloaded.
    Task<void> UnloadSceneAsync(SceneLoadHandle handle, bool releaseHandle = true);

    // Removes the cached files of the key and its dependencies. True when none is left; false when a
    // file could not be removed (logged). Throws ContentException for an unknown or refused key.
    bool ClearDependencyCache(std::string_view key);

    // Loads one asset by key: downloads what is missing, then runs the loader registered for the
    // entry's type (without one the result is the LoadedContent itself).
    AssetHandle LoadAsset(std::string_view key);
    void RegisterAssetLoader(std::string type, AssetLoader loader);

    // Runs the queued callbacks; returns how many ran. Main thread, once per frame.
    size_t Update();
    // Hands queued and later callbacks to `target` instead of Update.
    void SetDispatchTarget(DispatchQueue::Target target);

    const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
    const ContentCatalog& Catalog() const { return catalog_; }

private:
    struct PlannedFile {
        std::string location;
        std::filesystem::path destination;
        int64_t size;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::filesystem::path CachePathOf(const ContentFile& file) const;
    bool IsFileCached(const ContentFile& file) const;
    void ReapWorkers(bool all);
    void StartWorker(std::shared_ptr<detail::DownloadState> state, std::vector<PlannedFile> plan);

    ContentCatalog catalog_;
    std::filesystem::path cacheFolder_;
    std::shared_ptr<DispatchQueue> queue_ = std::make_shared<DispatchQueue>();
    std::atomic<bool> cancel_{false};

    mutable std::mutex mutex_;
    LocationRewrite rewrite_;
    std::map<std::string, AssetLoader, std::less<>> loaders_;
    std::vector<Worker> workers_;
};

}  // namespace engine
