#pragma once

#include "engine/anim/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/IOnLocaleChangedListener.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"
#include "landing/loading/GameServiceLogin.h"
#include "landing/loading/LoadingBar.h"

#include <functional>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// The loading screen: writes the local user record on first run, optionally logs in to the game
// backend, makes sure the landing content is on the device (a download through the content scene
// loader, or a short simulated progress when all is cached), shows the progress and finally Play.
// Its four brokers tell the manager what to do. A failed step is kept so that the manager's
// error dialog can run exactly that step again. Main thread.
class PartyLoadingView : public View, public IOnLocaleChangedListener {
public:
    static constexpr const char* partyLandingSceneName = "PartyLanding";
    static constexpr const char* kLocalUserKey = "localUser";
    static constexpr const char* kLoginFailed = "Game service login failed at the loading screen";
    static constexpr const char* kGoingOnOffline =
        "PartyLoadingView: the backend login failed again; loading goes on offline (the backend calls log in when "
        "they run, and sessions wait in the Upload folder)";
    // How many failed logins the error dialog offers to retry before the loading goes on without
    // the backend.
    static constexpr int kLoginAttemptsBeforeOffline = 2;

    // Which step a loading error came from.
    enum class FailedStep { None, Login, ContentCheck };

    AsyncMessageBroker<EmptyMessage> onTapPlay;
    AsyncMessageBroker<EmptyMessage> onTapWatchVideo;
    AsyncMessageBroker<std::string> onLoadingError;
    AsyncMessageBroker<EmptyMessage> onPreloadNextScene;
    engine::Ref<engine::GameObject> playButton;
    bool loginToGameService = false;
    engine::Prefab loginTemplate;
    engine::Ref<LoadingBar> loadingBar;
    float mockLoadingForSeconds = 3.0f;
    engine::Ease mockLoadingAnimationCurve = engine::Ease::InOutCubic;
    engine::Ref<engine::ui::Text> commitLabel;
    engine::Ref<engine::ui::Text> deviceIdLabel;
    engine::Ref<engine::GameObject> offlineAlert;
    engine::Ref<engine::GameObject> demoDisclaimer;
    engine::Ref<GameServiceLogin> loginInstance;
    bool firstUpdateOccurred = false;
    bool shouldMockLoadingTime = false;
    float loadingProgress = 0.0f;
    float startTime = 0.0f;
    // The connectivity monitor: none when the device has none (it then counts as online), else
    // whether it is connected.
    std::function<std::optional<bool>()> connectivityMonitor;

    FailedStep failedStep() const { return failedStep_; }
    // The localised key that names why the last step failed, for the error dialog's content.
    const std::string& errorReasonKey() const { return errorReasonKey_; }

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void TapPlayButton();
    void TapWatchVideo();
    // The two labels' taps: the commit label's text, or the device identifier, to the clipboard
    // when it is not empty.
    void CopyCommitHash();
    void CopyDeviceId();
    // The offline notice's retry.
    void RetryAddressableDownload();
    // The error dialog's retry: runs the step that failed again.
    void RetryFailedStep();
    engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) override;

    void CreateUserIfNeeded();
    engine::Task<void> DownloadAddressablesIfNeeded();
    engine::Task<void> LoadPartyScenesAddressableGroup();
    void UpdateLoadingBarProgress();
    void EnablePlayButton();
    void HandleGameServiceLoginSuccess(const GameServiceLoginResult& result);
    void HandleGameServiceLoginFailure(const std::string& error);

private:
    void ReportError(FailedStep step, const std::string& message,
                     std::string reasonKey = "alert_loading_error_content");

    FailedStep failedStep_ = FailedStep::None;
    std::string errorReasonKey_;
    int failedLogins_ = 0;
    bool checkingContent_ = false;
};

}  // namespace Fizzmoor::Common
