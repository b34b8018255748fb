#pragma once

#include "media/recording/SceneRecorder.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <string>

namespace Fizzmoor::Common {

// The party flow's store over the session file store's folders and names; its remote URLs are
// always on the production server. Creates no folders. Main thread.
class PartyFileManager {
public:
    static constexpr const char* serverRoot = "Sessions";
    static constexpr const char* collageExportFileNameTemplate = "Jolly Hop Shenanigans";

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
};

}  // namespace Fizzmoor::Common
