#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "media/recording/SceneRecorder.h"
#include "media/upload/UploadTask.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The store of session videos and thumbnails on the device: three folders, local paths, remote
// names and URLs, the lookup of a session's file (downloading a remote copy into Cache), the
// upload scan that queues every Upload file for the upload queue, the deletion of an Upload file
// once its upload has succeeded, purges and folder statistics. Path building touches nothing on
// disk. Main thread, unless an operation says otherwise.
//
// A session file leaves the Upload folder only after the backend has taken it: the upload reads a
// Cache copy (made whole or not at all), and a crash at any moment leaves the Upload file in
// place for the next scan.
class SessionFileManager {
public:
    // Upload: <persistent data>/Sessions; Cache and Temp: <temporary cache>/Sessions/{Cache,Temp}.
    enum class Location : int32_t { Upload = 0, Cache = 1, Temp = 2 };

    static constexpr const char* serverRoot = "Sessions";

    // The largest remote file a download takes.
    static constexpr size_t kMaxDownloadBytes = 512u * 1024u * 1024u;

    // The single instance; initialised with the configured server on first use.
    static SessionFileManager& instance();
    // Makes the instance (if none), subscribes it to the upload queue's task changes (which makes
    // the queue and starts its loop) and creates the three folders. nullopt: the configured server.
    static void Initialize(std::optional<std::string> optionalServerRootPath = std::nullopt);
    // A new instance; the dropped one stops reacting to task changes.
    static void Reinitalize(std::optional<std::string> optionalServerRootPath = std::nullopt);
    // Creates the folder (and parents) when missing and logs it; throws on failure.
    static void CreateDirectoryIfNeeded(const std::filesystem::path& directoryPath);

    // The folder of `location`; throws std::invalid_argument "Unknown location type N." otherwise.
    static std::filesystem::path GetLocalRootPath(Location location);
    static std::filesystem::path LocationFolder(Location location) { return GetLocalRootPath(location); }
    // "Sessions_" and the file-name part of `path`.
    static std::string GetRemoteFilename(const std::string& path);
    // <folder>/<localId>_<quality>.mp4; a local id must match ^[A-Za-z0-9_-]+$ (else logged and
    // std::invalid_argument).
    static std::string GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                Location location);
    // <folder>/<localId>_<quality>.jpg
    static std::string GetLocalSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality,
                                                         Location location);
    // True when `path` lies in the Upload, Cache or Temp folder.
    static bool IsPathLocalPath(const std::string& path);
    // Whether `localId` may name a session file (logs the refusal when not).
    static bool IsValidLocalId(const std::string& localId);

    // <server root>/files/<application id>/Sessions_<localId>_<quality>.mp4 (or .jpg)
    std::string GetRemoteSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const;
    std::string GetRemoteSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality) const;
    // Lookup in Temp, then Cache, then Upload (answered through a Cache copy that never
    // overwrites), else the remote URL. Copy failures throw. Any thread.
    std::string GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const;
    std::string GetSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality) const;

    // The local path, from a worker's lookup; a remote-only file is downloaded into Cache first.
    // A failed download logs "Failed to download file: <error>" and answers none; a failed lookup
    // fails the call. Completes on the main thread at a frame update.
    engine::Task<std::optional<std::string>> GetSessionVideo(std::string localId, SceneRecorder::Quality quality) const;
    engine::Task<std::optional<std::string>> GetSessionVideoThumbnail(std::string localId,
                                                                      SceneRecorder::Quality quality) const;
    // HTTP(S) GET of `url` into `outputPath` (whole or not at all, replacing a file of that name);
    // any failure throws with the request's error text. Only http and https URLs are fetched.
    static engine::Task<void> DownloadFile(std::string url, std::string outputPath);
    // HEAD of `url`: true when it succeeds, false on any failure.
    static engine::Task<bool> IsRemoteFileExist(std::string url);

    // Moves kept recordings into their folders, then queues every not yet queued session file of
    // the Upload folder (on a worker), hands them to the upload queue (which runs a pass) and then
    // sends the folder statistics (main thread). A file that vanished meanwhile, or whose copy
    // fails, is left out with a logged error; the others are queued.
    engine::Task<void> ScanUploadDirectoryAndUpload() const;
    // The upload task of one Upload file, reading its Cache copy; none when its id is queued, the
    // name is no session file's (hidden, temporary) or the file is empty (logged; it stays). A
    // missing file throws std::invalid_argument.
    // Any thread.
    std::shared_ptr<Utils::Upload::UploadTask> PrepareUploadTaskIfNeeded(const std::string& path) const;
    // Deletes the task's Upload file (a missing one is no error).
    void OnUploadTaskSucceeded(const Utils::Upload::UploadTask& task) const;
    // Upload, Cache and Temp file counts and bytes to analytics (nothing when Upload is empty).
    static void TrackSessionFileStats();

    // The start-up clean-up: deletes Temp session files older than `tempAge` (nothing owns them
    // before the first match) and the temporaries of copies, pictures and downloads in the three
    // folders whose writer is gone (or that are older than `tempAge`); logs counts and bytes.
    struct StaleFiles {
        struct Tally {
            int count = 0;
            int64_t bytes = 0;
        };
        Tally tempFiles;
        Tally temporaries;
    };
    static StaleFiles RemoveStaleFiles(std::filesystem::file_time_type now, std::chrono::hours tempAge = std::chrono::hours(24));

    // Full paths of the files directly in the folder (platform order).
    static std::vector<std::string> ListFiles(Location location);
    // Deletes every file directly in the folder; a failed delete is logged. Answers the count deleted.
    static int PurgeFiles(Location location);
    // Deletes the session's 720p video and thumbnail in the three folders; 2 per folder without error.
    static int PurgeSingleFile(const std::string& localId);
    // Byte length of the session's 720p video there; a missing file warns and answers 0.
    static int64_t GetFileSize(const std::string& localId, Location location);

    const std::string& serverRootPath() const { return serverRootPath_; }

    // Test hook: both app folders replaced by `root` (nullopt: the app's folders again).
    static void SetRootFolder(std::optional<std::filesystem::path> root);
    // Test hook: the persistent data and temporary cache folders replaced.
    static void SetAppFolders(std::optional<std::filesystem::path> persistentDataPath,
                              std::optional<std::filesystem::path> temporaryCachePath);

    SessionFileManager(std::string serverRootPath, std::string applicationId);

    // Bounds the instance's subscription to task changes.
    engine::CancellationSource cts;

private:
    std::string serverRootPath_;
    std::string applicationId_;
};

// What both stores share.
// A name the upload scan takes: a visible ".mp4" or ".jpg" (never a writer's temporary).
bool IsSessionFileName(const std::string& fileName);
// The file-name lookup: Temp, Cache, Upload through a Cache copy, else nullopt. Any thread.
std::optional<std::string> FindLocalSessionFile(const std::string& fileName);
// The fetch of a session file by name: the worker's lookup, else a download of `remoteUrl` into
// Cache (none, logged, when it fails, or at once when `downloadAllowed` says no).
engine::Task<std::optional<std::string>> FetchSessionFile(std::string fileName, std::string remoteUrl,
                                                          std::function<bool()> downloadAllowed);
// The task of one Upload file (see SessionFileManager::PrepareUploadTaskIfNeeded).
std::shared_ptr<Utils::Upload::UploadTask> PrepareSessionUploadTask(const std::string& path);
// The upload scan over `prepare` (see SessionFileManager::ScanUploadDirectoryAndUpload).
engine::Task<void> ScanSessionUploads(std::function<std::shared_ptr<Utils::Upload::UploadTask>(const std::string&)> prepare);
// Deletes the Upload file of an uploaded task (a missing one is no error; a failure is logged).
void DeleteUploadedOriginal(const Utils::Upload::UploadTask& task);
// A store's reaction to a published task change: deletes the Upload file of a succeeded task,
// drops a failed task whose file is gone from every folder, then reports the state to analytics.
void ReactToUploadTaskChange(const std::shared_ptr<Utils::Upload::UploadTask>& task);
// Subscribes `react` to the current upload queue's task changes until `token` is cancelled.
void SubscribeToUploadTasks(std::function<void(const std::shared_ptr<Utils::Upload::UploadTask>&)> react,
                            engine::CancellationToken token);

}  // namespace Fizzmoor::Common
