#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "media/recording/SceneRecorder.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Lumo {
class PoseDetectionConfig;
}

namespace Fizzmoor::Common {

class ParseDevUICameraPreview;
class ParseDevUIVideoPlayer;

// The developer test bench: a running log panel and one handler per button, each exercising one
// service (backend gateway, session folders and upload queue, pose model and device benchmark,
// quality levels, attribution, remote configuration, user seed, screenshots and gallery export,
// recording and playback) and appending its outcome to the panel. Handlers marked "worker pool"
// return at once and run a routine there; the others run on the main thread until their first
// wait. The panel, the clipboard, the toggle label and the preview are touched only by OnFrame.
class ParseDevSceneController : public engine::Component {
public:
    // The panel's text: appended from any thread, lines never lost or interleaved.
    class PanelText {
    public:
        void Append(const std::string& line);
        void Set(std::string text);
        std::string Value() const;

    private:
        mutable std::mutex lock_;
        std::string text_;
    };

    static constexpr const char* kDefaultActivityId = "orderedReaction";

    engine::Ref<engine::ui::Text> messagePanel;
    engine::Ref<engine::ui::Text> toggleRecordingButtonText;
    std::shared_ptr<PanelText> messagePanelText = std::make_shared<PanelText>();
    std::optional<std::string> stringToCopyToClipboard;
    // Scene settings.
    std::string activityId = kDefaultActivityId;
    SceneRecorder::Quality recordingQuality = SceneRecorder::Quality::P720;
    std::shared_ptr<Lumo::PoseDetectionConfig> poseDetectionConfig;

    bool isRecording = false;
    std::shared_ptr<SceneRecorder> sceneRecorder;
    std::optional<std::string> lastRecordedVideoPath;
    std::optional<std::string> lastSessionId;
    engine::CancellationSource cts;
    engine::Ref<engine::GameObject> cameraPreview;
    engine::Ref<ParseDevUICameraPreview> cameraPreviewScript;
    engine::Ref<engine::GameObject> videoPlayer;
    engine::Ref<ParseDevUIVideoPlayer> videoPlayerScript;
    // The purge button's question ("PurgeConfirmation"); hidden until the button is pressed.
    engine::Ref<engine::GameObject> purgeConfirmation;
    // Handed to the bench before its scene starts; nothing in the app sets it.
    static inline std::string inputSessionId;
    AsyncMessageBroker<ParseDevSceneController*> onViewSessionPressed;
    AsyncMessageBroker<ParseDevSceneController*> onTriggerHxcSurvey;

    ParseDevSceneController();

    void OnStarted() override;
    void OnFrame() override;
    // Leaving the scene ends the upload-state subscription.
    void OnDestroyed() override;

    // Backend (worker pool).
    void LoginAnonymouslyButtonPressed();
    void LogoutButtonPressed();
    void UploadFileButtonPressed();
    void CreateSessionButtonDidPressed();
    void GetPersonalBestButtonDidPressed();
    // Preferences, session folders and the upload queue.
    void ClearPlayerPrefsButtonPressed();
    void TriggerUploadManagerButtonPressed();
    void ListLocalDirectoryFilesButtonPressed();
    void ClearCacheDirectoryFilesButtonPressed();
    // The purge button asks first: the question shows, and only its confirm button purges.
    void RequestPurgeConfirmation();
    void ConfirmPurge();
    void CancelPurge();
    // Gallery and media.
    void DownloadScreenshotButtonPressed();
    void ToggleRecordingButtonPressed();
    void ExportLastRecordedVideoButtonPressed();
    void ExportLastRecordedVideoThumbnailButtonPressed();
    void GetSessionVideoButtonPressed();
    void GetSessionVideoThumbnailButtonPressed();
    // Pose model and device benchmark.
    void GetPoseDetectionFPS();
    void GetCurrentPoseDetectionConfig();
    void SwitchPoseDetectionModel();
    // Errors.
    void ThrowExceptionButtonPressed();
    // Ends the process with an access violation; no button of the scene is bound to it.
    void CrashDeliberatelyButtonPressed();
    // Quality levels.
    void GetQualityLevel();
    void DecreaseQualityLevel();
    void IncreaseQualityLevel();
    // Outlets, attribution, disk, remote configuration and the user seed.
    void ViewSessionPressed();
    void TriggerHxcSurvey();
    void SendAttributionConversionEvents();
    void CheckAvailableSpace();
    void FetchRemoteConfig();
    void NewUserSeed();

    // The steps of the recording toggle.
    engine::Task<void> ToggleCameraAsync();
    engine::Task<void> ToggleRecordingAsync();

    // The routines the worker-pool handlers start; they complete when their line is on the panel.
    engine::Task<void> LoginAnonymously();
    engine::Task<void> Logout();
    engine::Task<void> UploadFile(std::string path);
    engine::Task<void> CreateSession();
    engine::Task<void> GetPersonalBest();
    engine::Task<void> SaveScreenshot();
    engine::Task<void> ToggleRecording();
    engine::Task<void> ExportLastRecordedVideoThumbnail();
    engine::Task<void> PlaySessionVideo();
    engine::Task<void> ReportPoseDetectionFPS();

    // "Deleted ..." line of a purge, the counts in its order (Temp, Cache, Upload).
    static std::string PurgeLine(int temp, int cache, int upload);
    // The user-facing part of a failure.
    static std::string Message(const std::exception_ptr& error);
    static std::string FullText(const std::exception_ptr& error);

private:
    void Append(const std::string& line) { messagePanelText->Append(line); }
};

}  // namespace Fizzmoor::Common
