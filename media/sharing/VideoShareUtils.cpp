/*
 * Each share or save is a coroutine that first resolves the session id to a local file through
 * FindSessionVideo and gives up with a failure result when there is none. It then moves to the
 * main thread, hands the path to the platform service and turns the service's callback into an
 * awaitable task through a CompletionSource. The WithAnalytics variants wrap these two and send
 * events only when a game is given. Ids and games are taken by value because they must outlive the
 * suspensions.
 */
#include "media/sharing/VideoShareUtils.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "platform/sharing/IShareSheet.h"

#include <filesystem>
#include <utility>

namespace Fizzmoor::Common {

namespace fs = std::filesystem;

bool VideoShareUtils::IsShareVideoAllowed() {
    return IsShareVideoAllowed(BuildFlags{PlatformUtils::isEditor, PlatformUtils::isIos, PlatformUtils::isAndroid,
                                          PlatformUtils::isAdminTool});
}

bool VideoShareUtils::IsShareVideoAllowed(const BuildFlags& flags) {
    // One of these three flags is enough; the admin flag decides only when all three are off, so
    // four false flags give false.
    if (flags.isEditor || flags.isIos || flags.isAndroid) return true;
    return flags.isAdminTool;
}

engine::Task<std::optional<std::string>> VideoShareUtils::FindSessionVideo(std::string sessionId) {
    // A session id that cannot name a file fails the task.
    SessionFileManager::GetLocalSessionVideoPath(sessionId, SceneRecorder::Quality::P720, SessionFileManager::Location::Temp);
    // An uploading session is answered through a copy in the Cache folder, which may not exist yet.
    auto prepare = [] {
        SessionFileManager::CreateDirectoryIfNeeded(SessionFileManager::GetLocalRootPath(SessionFileManager::Location::Cache));
    };
    // Awaited before the lookup, so the folder is there by the time a copy or a download needs it.
    co_await engine::RunOnThreadPool(prepare);
    // On this device, else downloaded from the backend into the Cache folder.
    std::optional<std::string> path =
        co_await SessionFileManager::instance().GetSessionVideo(sessionId, SceneRecorder::Quality::P720);
    if (!path) engine::LogError("Error! Unable to get video path for session " + sessionId + ".");
    co_return path;
}

engine::Task<VideoShareUtils::ShareResult> VideoShareUtils::ShareSessionVideo(std::string sessionId) {
    const std::optional<std::string> path = co_await FindSessionVideo(sessionId);
    if (!path) co_return ShareResult{};
    engine::CompletionSource<ShareResult> promise;
    // Taken before Share is called, because a sheet may report from inside that call; the result
    // is then already stored when it is awaited.
    engine::Task<ShareResult> closed = promise.GetTask();
    co_await engine::SwitchToMainThread();
    platform::ShareRequest request;
    request.filePath = *path;
    platform::IShareSheet::Current().Share(request, [promise](ShareOutcome outcome, std::optional<std::string> target) mutable {
        engine::LogInfo("Finished sharing!");
        promise.SetResult(ShareResult{true, outcome, std::move(target)});
    });
    ShareResult result = co_await closed;
    // The callback may have resumed this coroutine on another thread, so switch back before
    // returning to the caller.
    co_await engine::SwitchToMainThread();
    co_return result;
}

engine::Task<VideoShareUtils::ShareResult> VideoShareUtils::ShareSessionVideoWithAnalytics(std::string sessionId,
                                                                                           std::optional<ActivityBase> game,
                                                                                           bool isPersonalBest) {
    if (game) AnalyticsManager::shared().TrackStartVideoSharing(*game, isPersonalBest);
    ShareResult result = co_await ShareSessionVideo(sessionId);
    // success means that the sheet reported, not that the user shared: a NotShared outcome still
    // sends the completion event, with an empty target when none was given.
    if (result.success && game) {
        AnalyticsManager::shared().TrackCompleteVideoSharing(*game, isPersonalBest, result.outcome.value_or(ShareOutcome::Unknown),
                                                             result.target.value_or(""));
    }
    co_return result;
}

engine::Task<VideoShareUtils::SaveResult> VideoShareUtils::SaveSessionVideo(std::string sessionId) {
    const std::optional<std::string> path = co_await FindSessionVideo(sessionId);
    // Granted keeps a missing video apart from a refused permission.
    if (!path) co_return SaveResult{false, std::nullopt, GalleryPermission::Granted};
    co_await engine::SwitchToMainThread();
    engine::CompletionSource<std::pair<bool, std::optional<std::string>>> promise;
    engine::Task<std::pair<bool, std::optional<std::string>>> saved = promise.GetTask();
    const GalleryPermission permission = platform::IGalleryService::Current().SaveVideoToGallery(
        *path, kGalleryAlbum, fs::path(*path).filename().string(),
        [promise](bool success, std::optional<std::string> savedPath) mutable {
            promise.SetResult(std::make_pair(success, std::move(savedPath)));
        });
    // A refusal ends the save without awaiting the report: a gallery that refuses may never call
    // back, and the wait would not end.
    if (permission != GalleryPermission::Granted) co_return SaveResult{false, std::nullopt, permission};
    std::pair<bool, std::optional<std::string>> answer = co_await saved;
    co_await engine::SwitchToMainThread();
    co_return SaveResult{answer.first, std::move(answer.second), GalleryPermission::Granted};
}

engine::Task<VideoShareUtils::SaveResult> VideoShareUtils::SaveSessionVideoWithAnalytics(std::string sessionId,
                                                                                         std::optional<ActivityBase> game,
                                                                                         bool isPersonalBest) {
    SaveResult result = co_await SaveSessionVideo(sessionId);
    // Sent for a missing video or a refusal too, with success false; a faulted save throws at the
    // await above and sends nothing.
    if (game) AnalyticsManager::shared().TrackCompleteVideoSaving(*game, isPersonalBest, result.success);
    co_return result;
}

}  // namespace Fizzmoor::Common
