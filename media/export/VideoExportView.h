#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/localization/StringFormatter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/permissions/PermissionsManager.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"
#include "media/export/MetaGameVideoLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace Fizzmoor::Common {

// The screen on which the players take a party match's videos home: share the match highlight
// video, or save every mini-game video into the gallery after a free-storage check. Shows the
// last mini-game's thumbnail, warns once per installation that the videos are deleted on
// leaving, and offers a privacy note. A save or share that fails is shown in `failedAlert` and
// reported as a failure, never as a success. The back key does not close it. Its owner subscribes
// to onTapBack and onShowGalleryPermissionAlert. Main thread; the routines keep running when the
// screen is closed but then touch nothing of it.
class VideoExportView : public View {
public:
    static constexpr const char* kHasShownVideoDeletionWarning = "kHasShownVideoDeletionWarning";
    // Texts of the failure panel (string table Main).
    static constexpr const char* kSaveFailedKey = "video_export_save_failed_description";
    static constexpr const char* kShareFailedKey = "video_export_share_failed_description";

    engine::Ref<engine::ui::RawImage> rawVideoThumbnail;
    engine::Ref<engine::GameObject> firstTimeLeaveAlert;
    engine::Ref<engine::GameObject> notEnoughSpaceAlert;
    engine::Ref<engine::GameObject> downloadCompleteAlert;
    engine::Ref<engine::GameObject> privacyAlert;
    engine::Ref<engine::ui::Text> notEnoughSpaceDescLabel;
    engine::Ref<engine::GameObject> failedAlert;
    engine::Ref<engine::ui::Text> failedAlertDescLabel;
    engine::Ref<MetaGameVideoLoader> videoLoader;

    AsyncMessageBroker<EmptyMessage> onTapBack;
    AsyncMessageBroker<EmptyMessage> onShowGalleryPermissionAlert;

    std::string shareTitleString;
    std::string shareMessageString;

    // The link attached to a shared highlight video.
    static const std::string& shareUrlString();

    // Whether the build has the share sheet and the gallery (the Android and iOS builds).
    bool isMobileBuild = PlatformUtils::isAndroid || PlatformUtils::isIos;
    // The gallery write permission; empty: the app's permissions manager.
    std::function<engine::Task<PermissionsManager::PermissionState>()> resolveGalleryWritePermission;

    void OnStarted() override;

    engine::Task<void> SetupRawVideoThumbnail();
    engine::Task<void> DownloadCollageVideo();
    engine::Task<void> DownloadCollageVideoMobile();
    engine::Task<void> DownloadAllRawVideos();
    void TapBackButton();
    void TapLeaveButton();
    void TapStayButton();
    void TapPrivacyButton();
    void TapDismissNotEnoughSpaceAlert();
    void TapDismissDownloadCompleteAlert();
    void TapDismissFailedAlert();

    // neededMB of the storage check: (buffer + 1) x bytes / 1024 / 1024 in single precision.
    static float NeededMegabytes(int64_t bytes, float extraStorageBuffer);

    // Every mini-game video of the match is in the gallery: leaving deletes nothing the players
    // keep, so Back does not warn.
    bool savedEveryVideo() const { return savedEveryVideo_; }

private:
    bool savedEveryVideo_ = false;
    // The thumbnail's texture, kept while the widget shows it.
    std::shared_ptr<engine::Texture> thumbnailTexture_;

    static void SetShown(const engine::Ref<engine::GameObject>& panel, bool shown);
    // Puts the text of `key` into the failure panel and shows it, unless the screen has closed.
    static engine::Task<void> ShowFailure(engine::Ref<VideoExportView> self, std::string key,
                                          std::vector<engine::FormatArgument> arguments);
};

}  // namespace Fizzmoor::Common
