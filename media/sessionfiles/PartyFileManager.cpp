/*
 * Works out where a party session's video, thumbnail and captures lie on disk and on the server,
 * and starts their downloads and uploads. Much of it forwards to SessionFileManager, so both use
 * the same file names and folders. Lookups search for a local file by name first and fall back to
 * an address on the production server. The saveSession preference gates thumbnail fetches, upload
 * scans and upload tasks, but not the path lookups or the video fetch. Access through instance()
 * also keeps the object subscribed to the current upload manager.
 */
#include "media/sessionfiles/PartyFileManager.h"

#include "engine/async/Awaitables.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/recording/SceneRecorderQualityExtensions.h"
#include "media/upload/UploadManager.h"

#include <cstdio>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Builds the local path first because the remote name is derived from it; the result is endpoint,
// "/files/", application id, "/" and that name. No request is made, so an address does not prove
// that the file exists.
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
    // Runs on each access, not just the first, because the upload manager can be rebuilt. A new
    // one gets its subscription at the next call of instance().
    manager.SubscribeIfNeeded();
    return manager;
}

void PartyFileManager::SubscribeIfNeeded() {
    // Called for its effect alone: the manager exists before its generation is read.
    Utils::Upload::UploadManager::instance();
    const uint64_t generation = Utils::Upload::UploadManager::generation();
    // An equal generation means this manager is already subscribed to. A second subscription would
    // handle each task change twice.
    if (generation == subscribedGeneration_) return;
    subscribedGeneration_ = generation;
    // The callback captures nothing, so it holds no pointer to this object; the token ties the
    // subscription to cts.
    SubscribeToUploadTasks([](const std::shared_ptr<Utils::Upload::UploadTask>& task) { ReactToUploadTaskChange(task); },
                           cts.Token());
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
    // The id becomes part of a file name, so an invalid one is refused before any path is built
    // from it.
    if (!SessionFileManager::IsValidLocalId(localId)) {
        throw std::invalid_argument("localId: not a session local id");
    }
    // Sixteen characters hold any 32-bit int with its sign and terminator. The width is a minimum:
    // 7 gives "007", while 1234 stays "1234".
    char index[16];
    std::snprintf(index, sizeof index, "%03d", captureIndex);
    const std::string name = localId + "_" + SceneRecorderQualityExtensions::Description(quality) + "_" + index + "_" +
                             (hasOverlays ? "include" : "exclude") + "_overlays.jpg";
    return (GetLocalRootPath(location) / name).string();
}

// The name contains no session id, so exports of different parties share this one path.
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

// Returns either a file path or a server address, and callers have to handle both. The Temp path
// serves only to obtain the file name for the search.
std::string PartyFileManager::GetSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality) const {
    const std::filesystem::path temp =
        SessionFileManager::GetLocalSessionVideoPath(localId, quality, SessionFileManager::Location::Temp);
    if (auto local = FindLocalSessionFile(temp.filename().string())) return *local;
    return GetRemoteSessionVideoPath(localId, quality);
}

// Unlike GetSessionVideoThumbnail, this does not look at saveSession, so it gives an address even
// when that fetch would be refused.
std::string PartyFileManager::GetSessionVideoThumbnailPath(const std::string& localId,
                                                           SceneRecorder::Quality quality) const {
    const std::filesystem::path temp =
        SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, SessionFileManager::Location::Temp);
    if (auto local = FindLocalSessionFile(temp.filename().string())) return *local;
    return GetRemoteSessionVideoThumbnailPath(localId, quality);
}

// An ordinary function that hands on a task, not a coroutine: the name and the address are worked
// out during the call, before anything is awaited.
engine::Task<std::optional<std::string>> PartyFileManager::GetSessionVideo(std::string localId,
                                                                          SceneRecorder::Quality quality) const {
    std::string name = std::filesystem::path(GetLocalSessionVideoPath(localId, quality, SessionFileManager::Location::Temp))
                           .filename()
                           .string();
    // The empty last argument means no extra condition, where the thumbnail fetch passes one.
    return FetchSessionFile(std::move(name), GetRemoteSessionVideoPath(localId, quality), {});
}

engine::Task<std::optional<std::string>> PartyFileManager::GetSessionVideoThumbnail(std::string localId,
                                                                                   SceneRecorder::Quality quality) const {
    std::string name =
        std::filesystem::path(GetLocalSessionVideoThumbnailPath(localId, quality, SessionFileManager::Location::Temp))
            .filename()
            .string();
    // The id is captured by value because the check may run after this function has returned and
    // its parameter is gone. A refusal is logged with the id.
    auto allowed = [localId] {
        if (PlayerPrefsStore::saveSession()) return true;
        Logger::LogError("Session " + localId + " does not exist in cache");
        return false;
    };
    return FetchSessionFile(std::move(name), GetRemoteSessionVideoThumbnailPath(localId, quality), allowed);
}

engine::Task<void> PartyFileManager::DownloadFile(std::string url, std::string outputPath) {
    return SessionFileManager::DownloadFile(std::move(url), std::move(outputPath));
}

engine::Task<void> PartyFileManager::ScanAndBeginPendingUploads() const {
    // With saving off, the task completes without scanning, which callers cannot tell from a scan
    // that found nothing.
    if (!PlayerPrefsStore::saveSession()) co_return;
    const PartyFileManager* self = this;
    // Kept in a named local so that it lives in the coroutine's frame until the scan is done. It
    // holds a plain pointer to this object, which must therefore outlive the task.
    std::function<std::shared_ptr<Utils::Upload::UploadTask>(const std::string&)> prepare =
        [self](const std::string& path) { return self->PrepareUploadTaskIfNeeded(path); };
    co_await ScanSessionUploads(prepare);
}

std::shared_ptr<Utils::Upload::UploadTask> PartyFileManager::PrepareUploadTaskIfNeeded(const std::string& path) const {
    // Asked again for each path, since the preference may change during a scan and this method can
    // also be called directly. Null means that no task is made for the path.
    if (!PlayerPrefsStore::saveSession()) return nullptr;
    return PrepareSessionUploadTask(path);
}

void PartyFileManager::OnUploadTaskSucceeded(const Utils::Upload::UploadTask& task) const {
    DeleteUploadedOriginal(task);
}

std::vector<std::string> PartyFileManager::ListFiles(SessionFileManager::Location location) const {
    return SessionFileManager::ListFiles(location);
}

void PartyFileManager::TrackSessionFileStats() { SessionFileManager::TrackSessionFileStats(); }

}  // namespace Fizzmoor::Common
