/*
 * Drives the screen where players share the match highlight video, save the raw videos to the
 * gallery and leave. Each longer action is a coroutine that keeps a Ref to the view and looks it
 * up again after a wait, because the view may be gone by then; analytics is still sent in that
 * case. Failures of sharing and saving end in one shared alert. A complete save sets a flag that
 * lets the back button skip its warning about leaving.
 */
#include "media/export/VideoExportView.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/AppLinks.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/storage/SaveFileUtils.h"
#include "media/capture/TextureUtils.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/sharing/VideoShareUtils.h"
#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/IShareSheet.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace Fizzmoor::Common {

namespace {

using PermissionState = PermissionsManager::PermissionState;

constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

// Free space in whole megabytes, rounded down. When the platform cannot tell, the answer is 0, so
// any download that needs space is refused.
int64_t FreeMegabytes() {
    const std::optional<int64_t> bytes = platform::IGalleryService::Current().AvailableBytes();
    return bytes ? *bytes / kBytesPerMegabyte : 0;
}

// Turns the outcome into the word sent to analytics; a value outside the enum also ends up as
// "unknown".
const char* SharedSuccessfully(ShareOutcome outcome) {
    switch (outcome) {
        case ShareOutcome::Shared: return "shared";
        case ShareOutcome::NotShared: return "notShared";
        case ShareOutcome::Unknown: break;
    }
    return "unknown";
}

}  // namespace

const std::string& VideoExportView::shareUrlString() {
    // Chosen on the first call and kept, so the returned reference stays valid until the program
    // ends.
    static const std::string url = PlatformUtils::isChinaBuild ? AppLinks::videoSharingChina : AppLinks::videoSharing;
    return url;
}

// Adds the buffer as a share of the size and converts bytes to megabytes. For 104857600 bytes (100
// MB) and a buffer of 0.5 the factor is 1.5, which gives 150.
float VideoExportView::NeededMegabytes(int64_t bytes, float extraStorageBuffer) {
    const float factor = extraStorageBuffer + 1.0f;
    const float scaled = factor * static_cast<float>(bytes);
    const float kilobytes = scaled * (1.0f / 1024.0f);
    return kilobytes * (1.0f / 1024.0f);
}

// A panel that is not assigned, or is already gone, is skipped.
void VideoExportView::SetShown(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* object = panel.get()) object->SetActive(shown);
}

// Starting the view does not wait for the thumbnail, which may have to be downloaded first.
void VideoExportView::OnStarted() { SetupRawVideoThumbnail().Forget("VideoExportView.SetupRawVideoThumbnail"); }

// Shows the thumbnail of the last raw video. With no id, no file or no image to fill, it stops
// quietly and leaves the picture as it is.
engine::Task<void> VideoExportView::SetupRawVideoThumbnail() {
    engine::Ref<VideoExportView> self(this);
    if (MetaGameVideoManager::miniGameVideoIds.empty()) co_return;
    // Copied, because the list of ids can change while the lookup waits.
    const std::string id = MetaGameVideoManager::miniGameVideoIds.back();
    if (id.empty()) co_return;
    // A local copy, else the backend's copy downloaded into the Cache folder.
    const std::optional<std::string> path =
        co_await SessionFileManager::instance().GetSessionVideoThumbnail(id, SceneRecorder::Quality::P720);
    // The view is looked up only now, after the wait; from here on there is no further wait, so
    // the pointer can be used to the end.
    VideoExportView* view = self.get();
    if (!view || !path || path->empty()) co_return;
    engine::ui::RawImage* image = view->rawVideoThumbnail.get();
    if (!image) co_return;
    // The texture is made for the size of the image on screen, cut down to whole pixels.
    const engine::ui::Rect rect = engine::ui::RectTransform::Of(image->gameObject()).rect();
    view->thumbnailTexture_ =
        TextureUtils::CreateFromPath(*path, {static_cast<int>(rect.width), static_cast<int>(rect.height)});
    image->SetTexture(engine::UiRenderer::TextureRefOf(view->thumbnailTexture_));
}

engine::Task<void> VideoExportView::DownloadCollageVideo() {
    // The tap is counted on every build, while sharing itself runs only on mobile ones.
    AnalyticsManager::shared().TrackTapDownloadVideoHighlightButton();
    if (!isMobileBuild) co_return;
    co_await DownloadCollageVideoMobile();
}

// Fills in a share request, opens the system sheet and waits for its answer, which arrives through
// a callback and is turned into a task by the completion source.
engine::Task<void> VideoExportView::DownloadCollageVideoMobile() {
    engine::Ref<VideoExportView> self(this);
    using Report = std::pair<ShareOutcome, std::optional<std::string>>;
    engine::CompletionSource<Report> promise;
    engine::Task<Report> closed = promise.GetTask();
    co_await engine::SwitchToMainThread();
    platform::ShareRequest request;
    // The path stays empty when there is no loader or the loader has never found a video; that is
    // the case handled further down.
    if (MetaGameVideoLoader* loader = videoLoader.get(); loader && loader->collageVideoPath()) {
        request.filePath = *loader->collageVideoPath();
    }
    request.subject = shareTitleString;
    request.title = shareTitleString;
    request.link = shareUrlString();
    request.text = shareMessageString;
    // The sheet is not opened without a file. The attempt still counts as not shared, and the
    // player sees the failure alert.
    if (request.filePath.empty()) {
        engine::LogError("VideoExportView: there is no match highlight video to share");
        AnalyticsManager::shared().TrackCollageExportSharePressed(SharedSuccessfully(ShareOutcome::NotShared), std::nullopt);
        co_await ShowFailure(self, std::string(kShareFailedKey), std::vector<engine::FormatArgument>());
        co_return;
    }
    // The sheet may report from another thread; analytics is sent from the main thread.
    platform::IShareSheet::Current().Share(request, [promise](ShareOutcome outcome, std::optional<std::string> target) mutable {
        promise.SetResult(Report{outcome, std::move(target)});
    });
    const Report report = co_await closed;
    co_await engine::SwitchToMainThread();
    AnalyticsManager::shared().TrackCollageExportSharePressed(SharedSuccessfully(report.first), report.second);
    // An unknown outcome shows no alert, since the video may well have been shared.
    if (report.first == ShareOutcome::NotShared) {
        co_await ShowFailure(self, std::string(kShareFailedKey), std::vector<engine::FormatArgument>());
    }
}

// Checks the free space, then the gallery permission, then saves. Each step that fails ends the
// method with its own alert or message, so the success alert and the success event at the end are
// reached only when none did.
engine::Task<void> VideoExportView::DownloadAllRawVideos() {
    engine::Ref<VideoExportView> self(this);
    AnalyticsManager::shared().TrackTapDownloadAllRawVideosButton();
    const int64_t bytes = MetaGameVideoManager::GetSumOfMiniGameVideoFileSize();
    const float neededMB = NeededMegabytes(bytes, MetaGameVideoManager::extraStorageBuffer);
    // Rounded up for the alert and for analytics, so the figure is never below the need: 110.2
    // becomes 111.
    const int roundedMB = static_cast<int>(std::ceil(neededMB));
    engine::LogInfo(fmt::format("Require {}MB storage to download the videos.", neededMB));
    const int64_t freeMB = FreeMegabytes();
    // Compares the unrounded need with whole free megabytes. A need of 110.2 with 110 free is
    // refused, while exactly 110 passes.
    if (neededMB > static_cast<float>(freeMB)) {
        engine::LogWarning(fmt::format("The device doesn't have enough storage to download all the videos, {}MB required, "
                                       "but only {}MB available.",
                                       neededMB, FreeMegabytes()));
        const std::string text = co_await LocalizedStringKey::NOT_ENOUGH_SPACE_ALERT_DESCRIPTION.GetLocalizedStringAsync(roundedMB);
        if (VideoExportView* view = self.get()) {
            if (engine::ui::Text* label = view->notEnoughSpaceDescLabel.get()) label->SetText(text);
            SetShown(view->notEnoughSpaceAlert, true);
        }
        AnalyticsManager::shared().TrackDownloadAllRawVideosFailed("not_enough_space");
        co_return;
    }
    if (isMobileBuild) {
        // A local copy, so the function object lives through the wait even if the view does not.
        // When none is set, the permissions manager is asked.
        std::function<engine::Task<PermissionState>()> resolve = resolveGalleryWritePermission;
        if (!resolve) resolve = [] { return PermissionsManager::instance().ResolveGalleryWritePermission(); };
        const PermissionState permission = co_await resolve();
        // Everything but a granted permission stops here. The view only publishes a message, and
        // no failed download is reported.
        if (permission != PermissionState::Granted) {
            if (VideoExportView* view = self.get()) view->onShowGalleryPermissionAlert.Publish(EmptyMessage{});
            co_return;
        }
        std::vector<VideoShareUtils::SaveResult> results;
        // C++ does not allow co_await inside a catch block, so the error text is carried out and
        // the alert is shown after it.
        std::string failure;
        try {
            results = co_await MetaGameVideoManager::SaveMiniGameVideosToGallery();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        int unsaved = 0;
        // Counts the videos that failed one by one; the save can return normally with only some of
        // them stored.
        for (const VideoShareUtils::SaveResult& result : results) unsaved += result.success ? 0 : 1;
        if (!failure.empty() || unsaved > 0) {
            const int count = static_cast<int>(MetaGameVideoManager::miniGameVideoIds.size());
            if (!failure.empty()) {
                engine::LogError("VideoExportView: saving the match videos failed: " + failure);
                // An exception leaves no results to count, so all videos are taken as unsaved:
                // with five videos the alert says 5 of 5, whereas two failed results would make it
                // 2 of 5.
                unsaved = count;
            } else {
                engine::LogError(fmt::format("VideoExportView: {} of {} match videos were not saved", unsaved, count));
            }
            AnalyticsManager::shared().TrackDownloadAllRawVideosFailed("save_failed");
            std::vector<engine::FormatArgument> counts{unsaved, count};
            co_await ShowFailure(self, std::string(kSaveFailedKey), std::move(counts));
            co_return;
        }
        // From now on TapBackButton leaves at once, without the warning.
        if (VideoExportView* view = self.get()) view->savedEveryVideo_ = true;
    }
    if (VideoExportView* view = self.get()) SetShown(view->downloadCompleteAlert, true);
    AnalyticsManager::shared().TrackDownloadAllRawVideosSucceeded(static_cast<int>(MetaGameVideoManager::miniGameVideoIds.size()),
                                                                  roundedMB);
}

// Shared end of the failure paths. The arguments are taken by value, so they live in the coroutine
// itself and stay valid while the text is loading, even if the caller's view is gone.
engine::Task<void> VideoExportView::ShowFailure(engine::Ref<VideoExportView> self, std::string key,
                                                std::vector<engine::FormatArgument> arguments) {
    const std::string text =
        co_await LocalizationExtensions::GetTableStringAsync(std::move(key), LocalizationTableName::Main, std::move(arguments));
    VideoExportView* view = self.get();
    if (!view) co_return;
    // The text is set before the panel appears, so the alert does not open with the words of an
    // earlier failure.
    if (engine::ui::Text* label = view->failedAlertDescLabel.get()) label->SetText(text);
    SetShown(view->failedAlert, true);
}

// Leaves at once when every video is saved or the warning has been shown before. Otherwise it
// shows the warning, remembers that it did, and leaves the decision to the leave and stay buttons.
void VideoExportView::TapBackButton() {
    if (savedEveryVideo_) {
        onTapBack.Publish(EmptyMessage{});
        return;
    }
    // Stays false when the flag cannot be read, so a storage error leads to the warning and not to
    // leaving without it.
    bool shown = false;
    try {
        shown = SaveFileUtils::store().Load<bool>(kHasShownVideoDeletionWarning, false);
    } catch (const std::exception& error) {
        engine::LogError(std::string("VideoExportView: cannot read the leave warning flag: ") + error.what());
    }
    if (shown) {
        onTapBack.Publish(EmptyMessage{});
        return;
    }
    SetShown(firstTimeLeaveAlert, true);
    // The warning is already on screen, so a failed save only means that it may appear again
    // another time.
    try {
        SaveFileUtils::store().Save(kHasShownVideoDeletionWarning, true);
    } catch (const std::exception& error) {
        engine::LogError(std::string("VideoExportView: cannot store the leave warning flag: ") + error.what());
    }
}

void VideoExportView::TapLeaveButton() {
    // The warning is hidden before the message goes out, so the view is not touched once the
    // listeners have run.
    SetShown(firstTimeLeaveAlert, false);
    onTapBack.Publish(EmptyMessage{});
}

// The flag was stored when the warning appeared, so after staying, the next tap on back leaves
// without asking, unless storing it failed.
void VideoExportView::TapStayButton() { SetShown(firstTimeLeaveAlert, false); }

void VideoExportView::TapPrivacyButton() {
    SetShown(privacyAlert, true);
    AnalyticsManager::shared().TrackTapVideoPrivacyButton();
}

void VideoExportView::TapDismissNotEnoughSpaceAlert() { SetShown(notEnoughSpaceAlert, false); }

void VideoExportView::TapDismissDownloadCompleteAlert() { SetShown(downloadCompleteAlert, false); }

void VideoExportView::TapDismissFailedAlert() { SetShown(failedAlert, false); }

}  // namespace Fizzmoor::Common
