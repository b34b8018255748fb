#pragma once

#include "media/recording/SceneRecorder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The store of session videos and thumbnails on the device: three folders, local paths, remote
// names and URLs, and the lookup of a session's file. Path building touches nothing on disk.
// Main thread, unless an operation says otherwise.
class SessionFileManager {
public:
    // Upload: <persistent data>/Sessions; Cache and Temp: <temporary cache>/Sessions/{Cache,Temp}.
    enum class Location : int32_t { Upload = 0, Cache = 1, Temp = 2 };

    static constexpr const char* serverRoot = "Sessions";

    // The single instance; initialised with the configured server on first use.
    static SessionFileManager& instance();
    // Makes the instance (if none) and creates the three folders. nullopt: the configured server.
    static void Initialize(std::optional<std::string> optionalServerRootPath = std::nullopt);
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

private:
    std::string serverRootPath_;
    std::string applicationId_;
};

// The file-name lookup shared by both stores: Temp, Cache, Upload through a Cache copy, else nullopt.
std::optional<std::string> FindLocalSessionFile(const std::string& fileName);

}  // namespace Fizzmoor::Common
