/*
 * Downloads, loads, unloads and clears scene content by key, through the current
 * ISceneContentSystem. A download first passes a check for a running download of the same key and
 * one for free space, then gets a record and a timer coroutine that polls its handle and passes
 * progress, completion or failure to a stream. Loaded scenes are tracked in a separate map, so
 * downloading a scene does not mark it as loaded. The loader is one shared instance that can be
 * reset while coroutines are suspended, so code that runs after an await has to allow for the
 * loader being gone.
 */
#include "landing/loading/AddressableSceneLoader.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/AppClock.h"
#include "landing/loading/ISceneContentSystem.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Returns the owning pointer by reference, so that shared can fill it, ResetLoadSceneState can
// empty it, and UnloadSceneAsync can compare it with its own loader.
std::unique_ptr<AddressableSceneLoader>& Instance() {
    static std::unique_ptr<AddressableSceneLoader> instance;
    return instance;
}

// A null pointer and an exception not derived from std::exception both give "unknown error", so
// callers can log the result without a check.
std::string AddressableSceneLoaderErrorText(const std::exception_ptr& error) {
    if (!error) return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Refusals are delivered as a stream that errors on subscription, so the caller handles them in
// the same place as a failing download. The returned subscription is empty because there is
// nothing to cancel.
AddressableSceneLoader::DownloadStream FailingStream(std::exception_ptr error) {
    return AddressableSceneLoader::DownloadStream([error](engine::Observer<AddressableSceneLoader::DownloadItem> observer) {
        observer.Error(error);
        return engine::Subscription();
    });
}

}  // namespace

// State of one running download, shared with its timer coroutine and so independent of the
// loader's lifetime. The owner is weak: a record does not keep a map alive after the loader has
// dropped it.
struct AddressableSceneLoader::DownloadRecord {
    std::string key;
    engine::DownloadHandle handle;
    engine::Subject<DownloadItem> subject;
    bool shouldStop = false;
    double startTime = 0.0;  // local clock, seconds
    double downloadSizeInMB = 0.0;
    double totalSpaceNeededInMB = 0.0;
    std::weak_ptr<DownloadMap> owner;
};

// Each call returns the same exception pointer, created on first use.
std::exception_ptr AddressableSceneLoader::notEnoughSpaceException() {
    static const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("Not enough space to download"));
    return error;
}

std::exception_ptr AddressableSceneLoader::downloadingAlreadyException() {
    static const std::exception_ptr error =
        std::make_exception_ptr(std::runtime_error("This scene is downloading already"));
    return error;
}

// Creates the loader on first use and again after a reset. A reference kept across
// ResetLoadSceneState dangles, so call this anew instead of storing the result.
AddressableSceneLoader& AddressableSceneLoader::shared() {
    if (!Instance()) Instance() = std::make_unique<AddressableSceneLoader>();
    return *Instance();
}

void AddressableSceneLoader::ResetLoadSceneState() {
    // Handles are dropped without an unload or a release; the download records keep their map.
    Instance().reset();
}

// Compares the free space with the size of the key plus the downloads in runningMap. Both
// parameters are taken by value because the coroutine still needs them after it has been
// suspended.
engine::Task<AddressableSceneLoader::SpaceCheck> AddressableSceneLoader::CheckSpace(std::string key,
                                                                             std::shared_ptr<DownloadMap> runningMap) {
    ISceneContentSystem& content = ISceneContentSystem::Current();
    SpaceCheck check;
    check.bytes = co_await content.GetDownloadSizeAsync(key);
    check.downloadSizeInMB = static_cast<double>(check.bytes) / kBytesPerMB;
    check.availableSpaceInMB = content.AvailableSpaceInMB();
    // Summed after the size query, so downloads that started during the wait count too. Each
    // counts with its full size, including the part already fetched: 300 MB for the key and a
    // running download of 200 MB need 500 MB.
    int64_t running = 0;
    for (const auto& [runningKey, handle] : *runningMap) running += handle.GetDownloadStatus().TotalBytes;
    check.totalSpaceNeededInMB = static_cast<double>(check.bytes + running) / kBytesPerMB;
    engine::LogInfo(fmt::format("[Addressable] Available space: {}MB, {}'s size: {}MB, total space needed: {}MB",
                                check.availableSpaceInMB, key, check.downloadSizeInMB, check.totalSpaceNeededInMB));
    // The comparison is strict: 500 MB needed with 500 MB available is refused.
    check.enough = check.totalSpaceNeededInMB < static_cast<double>(check.availableSpaceInMB);
    co_return check;
}

// Returns a stream in each outcome it decides itself: a refusal errors on subscription, an
// accepted download reports through its record. Each refusal is tracked as a failed download
// before the stream is returned.
engine::Task<AddressableSceneLoader::DownloadStream> AddressableSceneLoader::DownloadSceneIfNeeded(std::string key) {
    AnalyticsManager& analytics = AnalyticsManager::shared();
    analytics.TrackAttemptSceneDownload(key);
    if (downloadSceneHandles_->count(key)) {
        analytics.TrackSceneDownloadFailed(key, AddressableSceneLoaderErrorText(downloadingAlreadyException()));
        co_return FailingStream(downloadingAlreadyException());
    }
    // The loader may be reset during the await below, so the code after it works with this copy of
    // the map pointer instead of the member.
    std::shared_ptr<DownloadMap> map = downloadSceneHandles_;
    SpaceCheck check = co_await CheckSpace(key, map);
    if (!check.enough) {
        analytics.TrackSceneDownloadFailed(key, AddressableSceneLoaderErrorText(notEnoughSpaceException()), check.downloadSizeInMB,
                                           check.totalSpaceNeededInMB);
        co_return FailingStream(notEnoughSpaceException());
    }
    if (map->count(key)) {
        // Another routine started the same key while the size query ran.
        analytics.TrackSceneDownloadFailed(key, AddressableSceneLoaderErrorText(downloadingAlreadyException()));
        co_return FailingStream(downloadingAlreadyException());
    }
    analytics.TrackStartSceneDownload(key, check.downloadSizeInMB, check.totalSpaceNeededInMB, check.availableSpaceInMB);
    auto record = std::make_shared<DownloadRecord>();
    record->key = key;
    record->startTime = AppClock::UtcNowSeconds();
    record->downloadSizeInMB = check.downloadSizeInMB;
    record->totalSpaceNeededInMB = check.totalSpaceNeededInMB;
    record->owner = map;
    // No await lies between the second check of the key and its entry in the map, so another
    // coroutine on this thread cannot slip in the same key.
    record->handle = ISceneContentSystem::Current().DownloadDependencies(key);
    (*map)[key] = record->handle;
    record->shouldStop = false;
    DownloadStream stream = record->subject.AsObservable();
    // The timer begins with a wait of 0.1 s, which gives the caller time to subscribe before the
    // first item is sent.
    RunProgressTimer(record).Forget("[Addressable] progress timer of " + key);
    co_return stream;
}

// Holds the record by value, so polling goes on even if the loader is reset or the caller drops
// the stream.
engine::Task<void> AddressableSceneLoader::RunProgressTimer(std::shared_ptr<DownloadRecord> record) {
    // Ticks every 0.1 s on the main thread; stops 1 s after the download is seen ended.
    std::optional<double> stopAt;
    while (true) {
        co_await engine::DelayUnscaled(0.1);
        double now = engine::Scheduler::Current()->loop().state().unscaledTime;
        if (stopAt && now >= *stopAt) break;
        Tick(*record);
        if (!stopAt && record->handle.Status() != engine::OperationStatus::None) stopAt = now + 1.0;
    }
}

// Sends one progress item and, when the download has ended, the closing signal after it. The
// ending call still returns true; later calls return false and send nothing.
bool AddressableSceneLoader::Tick(DownloadRecord& record) {
    if (record.shouldStop) return false;
    engine::OperationStatus status = record.handle.Status();
    record.subject.OnNext(DownloadItem{status, record.handle.GetDownloadStatus()});
    // Whole seconds, rounded down: 12.9 s is reported as 12. The start time comes from the same
    // clock.
    int elapsed = static_cast<int>(std::floor(AppClock::UtcNowSeconds() - record.startTime));
    // Erases the entry only if it still holds this record's handle, so a newer download under the
    // same key stays. If the map is gone, there is nothing to remove.
    auto removeKey = [&record] {
        if (auto map = record.owner.lock()) {
            auto it = map->find(record.key);
            if (it != map->end() && it->second == record.handle) map->erase(it);
        }
    };
    switch (status) {
        case engine::OperationStatus::None:
            engine::LogInfo(fmt::format("[Addressable] Downloading {}: {}%", record.key, record.handle.PercentComplete() * 100.0f));
            break;
        case engine::OperationStatus::Succeeded:
            engine::LogInfo("[Addressable] Success to download scene: " + record.key);
            AnalyticsManager::shared().TrackSceneDownloadCompleted(record.key, record.downloadSizeInMB,
                                                                  record.totalSpaceNeededInMB, elapsed);
            // The record is closed and its key freed before subscribers hear of the end, so a
            // subscriber may ask for the same key again from its callback without being refused.
            // The handle is released last.
            record.shouldStop = true;
            removeKey();
            record.subject.OnCompleted();
            ISceneContentSystem::Current().Release(record.handle);
            break;
        case engine::OperationStatus::Failed: {
            // Takes the most specific error there is: the innermost exception, then that of the
            // operation, then a general one. Subscribers therefore receive a non-null error.
            std::exception_ptr error = record.handle.InnermostException();
            if (!error) error = record.handle.OperationException();
            if (!error) error = std::make_exception_ptr(std::runtime_error("download failed"));
            std::string text = AddressableSceneLoaderErrorText(error);
            engine::LogError(fmt::format("[Addressable] Fail to download scene: {}, ex: {}", record.key, text));
            AnalyticsManager::shared().TrackSceneDownloadFailed(record.key, text, record.downloadSizeInMB,
                                                               record.totalSpaceNeededInMB, elapsed);
            record.shouldStop = true;
            removeKey();
            record.subject.OnError(error);
            ISceneContentSystem::Current().Release(record.handle);
            break;
        }
    }
    return true;
}

// The same space check for callers that want an exception instead of a stream. It starts no
// download and reserves nothing, so the answer holds only for the moment of the check.
engine::Task<void> AddressableSceneLoader::EnsureSpaceFor(std::string key) {
    SpaceCheck check = co_await CheckSpace(key, downloadSceneHandles_);
    if (!check.enough) std::rethrow_exception(notEnoughSpaceException());
}

// Refuses a key that is already tracked before the content system is asked. The handle is stored
// whatever becomes of the load, so a failed one blocks its key until ForgetFailedLoad removes it.
engine::SceneLoadHandle AddressableSceneLoader::LoadSceneAsync(const std::string& key, engine::LoadSceneMode loadMode,
                                                               bool activateOnLoad, int priority) {
    if (loadSceneHandles_.count(key)) throw std::logic_error("Scene is loaded");
    engine::SceneLoadHandle handle = ISceneContentSystem::Current().LoadScene(key, loadMode, activateOnLoad, priority);
    loadSceneHandles_[key] = handle;
    return handle;
}

engine::Task<void> AddressableSceneLoader::UnloadSceneAsync(std::string key) {
    auto it = loadSceneHandles_.find(key);
    if (it == loadSceneHandles_.end()) throw std::logic_error("Scene is not loaded");
    // Copied before the erase, which invalidates the iterator. With the key gone before the await,
    // a second unload of the same scene meanwhile throws "Scene is not loaded".
    engine::SceneLoadHandle handle = it->second;
    loadSceneHandles_.erase(it);
    std::exception_ptr failure;
    try {
        co_await ISceneContentSystem::Current().UnloadSceneAsync(handle, true);
    } catch (...) {
        failure = std::current_exception();
    }
    // The address comparison comes first because it reads no member of a loader that may be
    // destroyed. The count test leaves the handle of a load begun during the unload untouched.
    if (failure) {
        // The scene may still be there: keep its key so a later load is refused, not doubled.
        // The loader may have been reset meanwhile; then the key belongs to nobody any more.
        if (Instance().get() == this && !loadSceneHandles_.count(key)) loadSceneHandles_[key] = handle;
        engine::LogError(fmt::format("[Addressable] Fail to unload scene: {}, ex: {}", key, AddressableSceneLoaderErrorText(failure)));
        std::rethrow_exception(failure);
    }
}

// Removes a key only if its load has failed, so that it can be loaded again. Unknown keys and
// loads that are running or finished are left alone.
void AddressableSceneLoader::ForgetFailedLoad(const std::string& key) {
    auto it = loadSceneHandles_.find(key);
    if (it != loadSceneHandles_.end() && it->second.Status() == engine::OperationStatus::Failed) loadSceneHandles_.erase(it);
}

// Failures, whether a false result or an exception, are only logged and do not reach the caller.
engine::Task<void> AddressableSceneLoader::ClearCacheAsync(std::string key) {
    try {
        bool cleared = co_await ISceneContentSystem::Current().ClearDependencyCacheAsync(key);
        engine::LogInfo(cleared ? "[Addressable] Success to clear " + key + "'s cache."
                                : "[Addressable] Fail to clear " + key + "'s cache.");
    } catch (...) {
        engine::LogInfo(fmt::format("[Addressable] Fail to clear {}'s cache. Exception: {}", key,
                                    AddressableSceneLoaderErrorText(std::current_exception())));
    }
}

// Creates a task for each key before awaiting the first. As the version for one key swallows its
// exceptions, a failing key does not keep the others from being awaited; an empty list completes
// at once.
engine::Task<void> AddressableSceneLoader::ClearCacheAsync(std::vector<std::string> keys) {
    std::vector<engine::Task<void>> running;
    for (std::string& key : keys) running.push_back(ClearCacheAsync(std::move(key)));
    for (engine::Task<void>& task : running) co_await task;
}

}  // namespace Fizzmoor::Common
