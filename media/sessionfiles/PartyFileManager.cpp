#include "media/sessionfiles/PartyFileManager.h"

#include "foundation/config/GlobalConfig.h"
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <cstdio>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

std::string RemoteUrl(const std::string& localId, SceneRecorder::Quality quality, SessionFileManager::Location any,
                      bool thumbnail) {
    const std::string local = thumbnail ? SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, any)
                                        : SessionFileManager::GetLocalSessionVideoPath(localId, quality, any);
    GlobalConfig& production = GlobalConfig::production();
    return production.parseEndpoint + "/files/" + production.parseApplicationId + "/" +
           SessionFileManager::GetRemoteFilename(local);
}

}  // namespace

PartyFileManager& PartyFileManager::instance() {
    static PartyFileManager manager;
    return manager;
}

std::filesystem::path PartyFileManager::GetLocalRootPath(SessionFileManager::Location location) const {
    return SessionFileManager::GetLocalRootPath(location);
}

std::string PartyFileManager::GetRemoteFilename(const std::string& path) {
    return SessionFileManager::GetRemoteFilename(path);
}

std::string PartyFileManager::GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                       SessionFileManager::Location location) const {
    return SessionFileManager::GetLocalSessionVideoPath(localId, quality, location);
}

std::string PartyFileManager::GetLocalSessionVideoThumbnailPath(const std::string& localId,
                                                                SceneRecorder::Quality quality,
                                                                SessionFileManager::Location location) const {
    return SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, location);
}

std::string PartyFileManager::GetLocalSessionAdhocCapturePath(const std::string& localId,
                                                              SceneRecorder::Quality quality,
                                                              SessionFileManager::Location location, int captureIndex,
                                                              bool hasOverlays) const {
    if (!SessionFileManager::IsValidLocalId(localId)) {
        throw std::invalid_argument("localId: not a session local id");
    }
    char index[16];
    std::snprintf(index, sizeof index, "%03d", captureIndex);
    const std::string name = localId + "_" + SceneRecorderQualityExtensions::Description(quality) + "_" + index + "_" +
                             (hasOverlays ? "include" : "exclude") + "_overlays.jpg";
    return (GetLocalRootPath(location) / name).string();
}

std::string PartyFileManager::GetLocalBazaarPartyCollageExportPath() const {
    return (GetLocalRootPath(SessionFileManager::Location::Temp) / (std::string(collageExportFileNameTemplate) + ".jpg"))
        .string();
}

bool PartyFileManager::IsPathLocalPath(const std::string& path) const { return SessionFileManager::IsPathLocalPath(path); }

std::string PartyFileManager::serverRootPath() const { return GlobalConfig::production().parseEndpoint; }

std::string PartyFileManager::GetRemoteSessionVideoPath(const std::string& localId,
                                                        SceneRecorder::Quality quality) const {
    return RemoteUrl(localId, quality, SessionFileManager::Location::Temp, false);
}

std::string PartyFileManager::GetRemoteSessionVideoThumbnailPath(const std::string& localId,
                                                                 SceneRecorder::Quality quality) const {
    return RemoteUrl(localId, quality, SessionFileManager::Location::Temp, true);
}

std::string PartyFileManager::GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const {
    const std::filesystem::path temp =
        SessionFileManager::GetLocalSessionVideoPath(localId, quality, SessionFileManager::Location::Temp);
    if (auto local = FindLocalSessionFile(temp.filename().string())) return *local;
    return GetRemoteSessionVideoPath(localId, quality);
}

std::string PartyFileManager::GetSessionVideoThumbnailPath(const std::string& localId,
                                                           SceneRecorder::Quality quality) const {
    const std::filesystem::path temp =
        SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, SessionFileManager::Location::Temp);
    if (auto local = FindLocalSessionFile(temp.filename().string())) return *local;
    return GetRemoteSessionVideoThumbnailPath(localId, quality);
}

}  // namespace Fizzmoor::Common
