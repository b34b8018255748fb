#pragma once

#include "media/recording/SceneRecorder.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <string>

namespace Fizzmoor::Common {

// The party flow's store over the session file store's folders and names; its remote URLs are
// always on the production server. Creates no folders. While session saving is off its scan does
// nothing, it prepares no upload task and it never downloads a thumbnail (videos still are).
// Reacts to upload-task changes as the session file store does. Main thread.
class PartyFileManager {
public:
    static constexpr const char* serverRoot = "Sessions";
    static constexpr const char* collageExportFileNameTemplate = "Jolly Hop Shenanigans";

    // Made on first use and subscribed to the upload queue's task changes (again after the queue
    // was replaced).
    static PartyFileManager& instance();

    std::filesystem::path GetLocalRootPath(SessionFileManager::Location location) const;
    static std::string GetRemoteFilename(const std::string& path);
    std::string GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                         SessionFileManager::Location location) const;
    std::string GetLocalSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality,
                                                  SessionFileManager::Location location) const;
    // <folder>/<localId>_<quality>_<index, at least 3 digits>_<include|exclude>_overlays.jpg
    std::string GetLocalSessionAdhocCapturePath(const std::string& localId, SceneRecorder::Quality quality,
                                                SessionFileManager::Location location, int captureIndex,
                                                bool hasOverlays) const;
    // <Temp>/Jolly Hop Shenanigans.jpg
    std::string GetLocalBazaarPartyCollageExportPath() const;
    bool IsPathLocalPath(const std::string& path) const;

    // The production server's endpoint, read at every use.
    std::string serverRootPath() const;
    std::string GetRemoteSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const;
    std::string GetRemoteSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality) const;
    // Temp, Cache, Upload through a Cache copy, else the remote URL. Any thread.
    std::string GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const;
    std::string GetSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality) const;

    // As the session file store's; a remote-only thumbnail while session saving is off logs
    // "Session <id> does not exist in cache" and answers none.
    engine::Task<std::optional<std::string>> GetSessionVideo(std::string localId, SceneRecorder::Quality quality) const;
    engine::Task<std::optional<std::string>> GetSessionVideoThumbnail(std::string localId,
                                                                      SceneRecorder::Quality quality) const;
    static engine::Task<void> DownloadFile(std::string url, std::string outputPath);
    // Nothing at all while session saving is off; else the session file store's scan over this
    // store's PrepareUploadTaskIfNeeded.
    engine::Task<void> ScanAndBeginPendingUploads() const;
    // None while session saving is off (even for a missing file); else as the session file store's.
    std::shared_ptr<Utils::Upload::UploadTask> PrepareUploadTaskIfNeeded(const std::string& path) const;
    void OnUploadTaskSucceeded(const Utils::Upload::UploadTask& task) const;
    std::vector<std::string> ListFiles(SessionFileManager::Location location) const;
    static void TrackSessionFileStats();

private:
    PartyFileManager() = default;
    void SubscribeIfNeeded();

    engine::CancellationSource cts;
    uint64_t subscribedGeneration_ = 0;
};

}  // namespace Fizzmoor::Common
