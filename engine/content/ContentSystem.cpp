/*
 * Turns content keys into cached files, scenes and assets. A download resolves its key through the
 * catalogue, plans the files that are not cached and gives the plan to one worker thread, which
 * fetches them in order and records the outcome in a state shared with the handle. LoadScene and
 * LoadAsset build on such a download and go on in its completion callback. All states share
 * queue_, which Update drains, and mutex_ guards the rewrite, the loaders and the worker list.
 * Workers read cancel_ through a pointer, so the destructor joins them before the members go.
 */
#include "engine/content/ContentSystem.h"

#include "engine/base/Log.h"
#include "engine/content/ContentException.h"
#include "engine/content/ContentFetcher.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/AppPaths.h"

#include <set>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kLogPrefix = "ContentSystem: ";

// The current exception, nested inside one that names the operation and the key.
std::exception_ptr Wrapped(const std::string& what) {
    try {
        std::throw_with_nested(ContentException(what));
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

ContentSystem::ContentSystem(ContentCatalog catalog, std::filesystem::path cacheFolder)
    : catalog_(std::move(catalog)), cacheFolder_(std::move(cacheFolder)) {
    ContentFetcher::GlobalInit();
}

ContentSystem::~ContentSystem() {
    // Set before the join, which would otherwise wait for the running downloads to complete.
    cancel_ = true;
    ReapWorkers(true);
}

ContentSystem& ContentSystem::Shared() {
    static ContentSystem system = [] {
        ContentCatalog catalog;
        std::filesystem::path cache;
        try {
            // Assigned before the catalogue is read, so a bad catalogue still leaves a cache path.
            // If this line throws, the path stays empty and later downloads fail with "no cache
            // folder".
            cache = AppPaths::TemporaryCachePath() / "content";
            catalog = ContentCatalog::LoadFromFile(AppPaths::StreamingAssetsPath() / "content" / "catalog.json");
        } catch (const std::exception& error) {
            LogError(std::string(kLogPrefix) + error.what() + "; no remote content is available");
        }
        // The class cannot be copied or moved; returning a temporary works because it is built
        // directly in the static variable.
        return ContentSystem(std::move(catalog), std::move(cache));
    }();
    return system;
}

void ContentSystem::SetLocationRewrite(LocationRewrite rewrite) {
    std::lock_guard lock(mutex_);
    rewrite_ = std::move(rewrite);
}

std::filesystem::path ContentSystem::CachePathOf(const ContentFile& file) const { return cacheFolder_ / file.path; }

// Compares only kind and size, never the content. A file that vanishes between the two calls sets
// `error` and counts as not cached.
bool ContentSystem::IsFileCached(const ContentFile& file) const {
    std::error_code error;
    std::filesystem::path path = CachePathOf(file);
    if (!std::filesystem::is_regular_file(path, error)) return false;
    auto size = std::filesystem::file_size(path, error);
    return !error && static_cast<int64_t>(size) == file.size;
}

int64_t ContentSystem::GetDownloadSize(std::string_view key) const {
    int64_t total = 0;
    std::set<std::string> counted;
    for (const ContentEntry* entry : catalog_.Resolve(key)) {
        for (const auto& file : entry->files) {
            // A path listed by several entries counts once: two entries that both name a missing
            // 500-byte "shared/a.bin" add 500, not 1000.
            if (counted.insert(file.path).second && !IsFileCached(file)) total += file.size;
        }
    }
    return total;
}

int64_t ContentSystem::GetRemoteDownloadSize(std::string_view key) const {
    LocationRewrite rewrite;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the hook runs without the lock held; a hook that itself calls
        // SetLocationRewrite would otherwise deadlock.
        rewrite = rewrite_;
    }
    auto remote = [](const std::string& location) {
        return location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
    };
    int64_t total = 0;
    std::set<std::string> counted;
    for (const ContentEntry* entry : catalog_.Resolve(key)) {
        for (const auto& file : entry->files) {
            if (!counted.insert(file.path).second || IsFileCached(file)) continue;
            if (remote(rewrite ? rewrite(file.location) : file.location)) total += file.size;
        }
    }
    return total;
}

DownloadHandle ContentSystem::DownloadDependencies(std::string_view key) {
    ReapWorkers(false);
    auto state = std::make_shared<detail::DownloadState>();
    state->key = std::string(key);
    state->queue = queue_;
    const std::string failure = "cannot download '" + std::string(key) + "'";

    std::vector<PlannedFile> plan;
    int64_t total = 0;
    try {
        // An empty folder would turn the destinations into paths relative to the working
        // directory.
        if (cacheFolder_.empty()) throw ContentException("no cache folder");
        LocationRewrite rewrite;
        {
            std::lock_guard lock(mutex_);
            rewrite = rewrite_;
        }
        std::set<std::string> planned;
        for (const ContentEntry* entry : catalog_.Resolve(key)) {
            for (const auto& file : entry->files) {
                // Rewritten before the duplicate and cache tests, so the hook sees the location of
                // each file, even one that is then skipped. When a path occurs twice, the first
                // entry's location is used.
                std::string location = rewrite ? rewrite(file.location) : file.location;
                if (!planned.insert(file.path).second || IsFileCached(file)) continue;
                plan.push_back(PlannedFile{std::move(location), CachePathOf(file), file.size});
                total += file.size;
            }
        }
    } catch (...) {
        std::exception_ptr error = Wrapped(failure);
        LogError(std::string(kLogPrefix) + ContentException::FullText(error));
        state->Finish(error);
        return DownloadHandle(state);
    }
    {
        std::lock_guard lock(state->mutex);
        // Stored before the worker starts, so the first progress report already has its total.
        state->download.TotalBytes = total;
    }
    // With nothing to fetch, the state is finished right here and no thread is started.
    if (plan.empty()) {
        state->Finish(nullptr);
    } else {
        StartWorker(state, std::move(plan));
    }
    return DownloadHandle(state);
}

void ContentSystem::StartWorker(std::shared_ptr<detail::DownloadState> state, std::vector<PlannedFile> plan) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The lambda does not capture this object, only the address of cancel_. It shares the state
    // with the handle, so the state lives until both are done with it.
    std::thread thread([state, plan = std::move(plan), finished, cancel = &cancel_] {
        std::exception_ptr failure;
        for (const auto& file : plan) {
            try {
                ContentFetcher::Fetch(
                    file.location, file.destination, file.size, [&](int64_t bytes) { state->AddDownloaded(bytes); },
                    *cancel);
            } catch (...) {
                failure = Wrapped("cannot download '" + state->key + "'");
                // The first failure ends the plan, but files already in place stay cached. If the
                // second of three files fails, the next attempt plans only the second and third.
                break;
            }
        }
        if (failure) LogError(std::string(kLogPrefix) + ContentException::FullText(failure));
        state->Finish(failure);
        // Set as the thread's last step, so a reaper that sees it true joins with almost no wait.
        finished->store(true);
    });
    std::lock_guard lock(mutex_);
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

// With `all` false it takes only workers that have set their flag, so callers on the main thread
// are not held up by a running download; with `all` true it waits for each one.
void ContentSystem::ReapWorkers(bool all) {
    std::vector<Worker> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || it->finished->load()) {
                done.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined after the lock is released, so that waiting for a thread does not block other users
    // of mutex_. A std::thread destroyed unjoined would end the program.
    for (auto& worker : done) worker.thread.join();
}

bool ContentSystem::ClearDependencyCache(std::string_view key) {
    bool cleared = true;
    for (const ContentEntry* entry : catalog_.Resolve(key)) {
        for (const auto& file : entry->files) {
            std::error_code error;
            // Removing a file that does not exist is no error here, so files never downloaded, or
            // listed twice, still count as cleared.
            std::filesystem::remove(CachePathOf(file), error);
            if (error) {
                LogError(std::string(kLogPrefix) + "cannot remove '" + CachePathOf(file).string() + "': " + error.message());
                cleared = false;
            }
        }
    }
    return cleared;
}

Task<int64_t> ContentSystem::GetDownloadSizeAsync(std::string_view key) const {
    try {
        return Task<int64_t>::FromResult(GetDownloadSize(key));
    } catch (...) {
        return Task<int64_t>::FromException(std::current_exception());
    }
}

Task<int64_t> ContentSystem::GetRemoteDownloadSizeAsync(std::string_view key) const {
    try {
        return Task<int64_t>::FromResult(GetRemoteDownloadSize(key));
    } catch (...) {
        return Task<int64_t>::FromException(std::current_exception());
    }
}

Task<bool> ContentSystem::ClearDependencyCacheAsync(std::string_view key) {
    try {
        return Task<bool>::FromResult(ClearDependencyCache(key));
    } catch (...) {
        return Task<bool>::FromException(std::current_exception());
    }
}

SceneLoadHandle ContentSystem::LoadScene(std::string_view key, LoadSceneMode mode, bool activateOnLoad, int priority) {
    auto state = std::make_shared<detail::SceneLoadState>();
    state->key = std::string(key);
    state->mode = mode;
    state->activateOnLoad = activateOnLoad;
    state->priority = priority;
    state->queue = queue_;
    const ContentEntry* entry = catalog_.Find(key);
    // Only a usable entry without a scene is turned away here. Unknown and refused keys pass on to
    // DownloadDependencies, whose failed handle carries the exact reason.
    if (entry && entry->error.empty() && entry->scene.empty()) {
        state->Finish(std::make_exception_ptr(ContentException("content key '" + state->key + "' is not a scene")));
        return SceneLoadHandle(state);
    }
    if (entry) state->sceneName = entry->scene;
    state->download = DownloadDependencies(key);
    // The state holds the download, so a strong pointer in the download's callback would form a
    // cycle. Once the state is gone, lock() gives null and the scene is not started.
    std::weak_ptr<detail::SceneLoadState> weak = state;
    state->download.OnCompleted([weak](const DownloadHandle&) {
        if (auto loading = weak.lock()) loading->Start();
    });
    return SceneLoadHandle(state);
}

// The handle is taken by value because the coroutine still needs it after the wait, when a
// caller's reference might be gone.
Task<void> ContentSystem::UnloadSceneAsync(SceneLoadHandle handle, bool releaseHandle) {
    Scene* scene = handle.Result();
    SceneManager* manager = SceneManager::Current();
    if (!scene || !manager) throw ContentException("scene '" + handle.Key() + "' is not loaded");
    SceneLoadOperation unload = manager->UnloadSceneAsync(scene->name());
    co_await unload.completion();
    if (releaseHandle) handle.Release();
}

void ContentSystem::RegisterAssetLoader(std::string type, AssetLoader loader) {
    std::lock_guard lock(mutex_);
    loaders_[std::move(type)] = std::move(loader);
}

AssetHandle ContentSystem::LoadAsset(std::string_view key) {
    auto state = std::make_shared<detail::AssetState>();
    state->key = std::string(key);
    state->queue = queue_;

    // Taken now, so the completion needs nothing of this system.
    LoadedContent content;
    AssetLoader loader;
    // For an unknown or refused key `content` and `loader` stay empty. That does no harm, since
    // the download below fails for the same key and the loader is not reached.
    if (const ContentEntry* entry = catalog_.Find(key); entry && entry->error.empty()) {
        content.key = entry->key;
        content.type = entry->type;
        for (const auto& file : entry->files) content.files.push_back(CachePathOf(file));
        // The loader is copied under the lock, so registering another one later does not affect
        // this load.
        std::lock_guard lock(mutex_);
        if (auto found = loaders_.find(entry->type); found != loaders_.end()) loader = found->second;
    }

    DownloadHandle download = DownloadDependencies(key);
    download.OnCompleted([state, content = std::move(content), loader = std::move(loader)](const DownloadHandle& done) {
        DownloadHandle finished = done;
        if (done.Status() != OperationStatus::Succeeded) {
            // The error is read before the release, while the download's handle is still held.
            state->Finish({}, done.OperationException());
            finished.Release();
            return;
        }
        finished.Release();
        std::any result;
        // A loader's exception is caught here so that it fails this asset's handle and does not
        // escape into the code running the callbacks.
        try {
            result = loader ? loader(content) : std::any(content);
        } catch (...) {
            std::exception_ptr error = Wrapped("cannot load asset '" + state->key + "'");
            LogError(std::string(kLogPrefix) + ContentException::FullText(error));
            state->Finish({}, error);
            return;
        }
        state->Finish(std::move(result), nullptr);
    });
    return AssetHandle(state);
}

size_t ContentSystem::Update() {
    // Joins finished download threads each frame, so they do not pile up until the next download
    // or the destructor.
    ReapWorkers(false);
    return queue_->Drain();
}

void ContentSystem::SetDispatchTarget(DispatchQueue::Target target) { queue_->SetTarget(std::move(target)); }

}  // namespace engine
