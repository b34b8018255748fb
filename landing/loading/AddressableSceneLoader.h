#pragma once

#include "engine/async/Task.h"
#include "engine/content/DownloadHandle.h"
#include "engine/content/DownloadStatus.h"
#include "engine/content/SceneLoadHandle.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

class ISceneContentSystem;

// The one door of the landing and party flow to remote content for scenes: downloads a key's
// content after a free-space check with a progress stream (ticks every 0.1 s), loads and unloads
// scenes by key, clears cached content. Keys are scene names. One shared instance, dropped by
// ResetLoadSceneState. Log lines carry "[Addressable]"; sizes are bytes, 1 MB = 1,048,576 bytes.
// Main thread only.
class AddressableSceneLoader {
public:
    static constexpr double kBytesPerMB = 1024.0 * 1024.0;

    // One progress item of a download stream.
    struct DownloadItem {
        engine::OperationStatus status = engine::OperationStatus::None;
        engine::DownloadStatus download;
    };
    using DownloadStream = engine::Observable<DownloadItem>;

    // "Not enough space to download" and "This scene is downloading already": the same error
    // object is reported for every such failure.
    static std::exception_ptr notEnoughSpaceException();
    static std::exception_ptr downloadingAlreadyException();

    static AddressableSceneLoader& shared();
    // Drops the shared loader; its handles are neither unloaded nor released, and running
    // downloads go on reporting to their streams.
    static void ResetLoadSceneState();

    // A hot stream of (status, download status), or one that fails at once (already downloading,
    // not enough space). A failing size query faults the task instead.
    engine::Task<DownloadStream> DownloadSceneIfNeeded(std::string key);
    // Throws std::logic_error "Scene is loaded" when the key is loaded already.
    engine::SceneLoadHandle LoadSceneAsync(const std::string& key, engine::LoadSceneMode loadMode, bool activateOnLoad,
                                           int priority);
    // Faults with "Scene is not loaded" for a key not loaded. A failed unload keeps the key, so a
    // later load of it is refused instead of making a second copy of the scene.
    engine::Task<void> UnloadSceneAsync(std::string key);
    // Never faults; the outcome is logged.
    // Drops the key of a load that failed (nothing of it is loaded), so it can be requested again.
    void ForgetFailedLoad(const std::string& key);
    engine::Task<void> ClearCacheAsync(std::string key);
    engine::Task<void> ClearCacheAsync(std::vector<std::string> keys);

    // The free-space rule of a download, for loads that may download (the landing preload): the
    // key's remaining bytes plus those of the running downloads must stay below the free space.
    // Throws the not-enough-space error when they do not; a failing size query throws its error.
    engine::Task<void> EnsureSpaceFor(std::string key);

    // Key -> handle; exposed for the flows' checks and tests.
    const std::map<std::string, engine::SceneLoadHandle>& loadSceneHandles() const { return loadSceneHandles_; }
    const std::map<std::string, engine::DownloadHandle>& downloadSceneHandles() const {
        return *downloadSceneHandles_;
    }

private:
    struct DownloadRecord;
    using DownloadMap = std::map<std::string, engine::DownloadHandle>;

    struct SpaceCheck {
        int64_t bytes = 0;
        double downloadSizeInMB = 0.0;
        double totalSpaceNeededInMB = 0.0;
        int32_t availableSpaceInMB = 0;
        bool enough = false;
    };
    // Static: the loader may be reset while the size query runs.
    static engine::Task<SpaceCheck> CheckSpace(std::string key, std::shared_ptr<DownloadMap> running);
    static engine::Task<void> RunProgressTimer(std::shared_ptr<DownloadRecord> record);
    static bool Tick(DownloadRecord& record);

    std::map<std::string, engine::SceneLoadHandle> loadSceneHandles_;
    // Shared with the download records, which remove their key when they end, even after a reset.
    std::shared_ptr<DownloadMap> downloadSceneHandles_ = std::make_shared<DownloadMap>();
};

}  // namespace Fizzmoor::Common
