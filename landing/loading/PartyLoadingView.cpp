/*
 * Runs the loading screen from the local user record to the Play button. OnStarted begins a login,
 * or skips it when none is wanted, and then the content check either downloads the landing scene
 * or plays a timed progress when nothing has to be fetched. OnFrame drives the bar and releases
 * the waits of the coroutines. A failure is stored as failedStep_ and published, and
 * RetryFailedStep resumes from that step. Coroutines and callbacks test a ref to the screen
 * because it can be destroyed while they wait.
 */
#include "landing/loading/PartyLoadingView.h"

#include "engine/render/Clipboard.h"

#include "backend/gateway/ParseCurrentUser.h"
#include "backend/gateway/ParseGraphQLManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "foundation/views/ViewManager.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/BuildInfo.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/storage/UserInfo.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/loading/ISceneContentSystem.h"
#include "platform/device/DeviceInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Fizzmoor::Common {
namespace {

// The type of a stored exception can be examined only by throwing it again. The pointer must not
// be null, which the caller tests first.
bool PartyLoadingViewIsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const engine::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string PartyLoadingViewErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

bool IsBlank(const std::string& text) {
    // An empty string counts as blank too. The unsigned char parameter matters, since isspace is
    // undefined for negative char values.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void PartyLoadingView::OnCreated() {
    View::OnCreated();
    if (playButton) playButton->SetActive(false);
    if (demoDisclaimer) demoDisclaimer->SetActive(GlobalConfig::instance().showLoadingDemoBuildDisclaimer);
    CreateUserIfNeeded();
}

// Makes sure a local user record exists: an existing one is kept, otherwise the stored backend
// user is converted, otherwise a new user is made. Any read or save error ends the method without
// an account event.
void PartyLoadingView::CreateUserIfNeeded() {
    engine::SaveFileStore& saveFile = SaveFileUtils::store();
    try {
        if (saveFile.KeyExists(kLocalUserKey)) return;
    } catch (const std::exception& error) {
        engine::LogError(std::string("PartyLoadingView: cannot read the save file: ") + error.what());
        // An unreadable save file is not treated as an empty one; going on could write a new user
        // over an existing record.
        return;
    }
    std::string stored = PlayerPrefsStore::store().GetString(ParseGraphQLManager::currentUserStorageKey);
    UserInfo user;
    bool converted = false;
    if (!stored.empty() && !IsBlank(stored)) {
        try {
            auto parsed = ParseCurrentUser::FromJson(nlohmann::json::parse(stored));
            // Thrown to the handler just below, so a user without an id is dealt with like
            // malformed JSON.
            if (!parsed || !parsed->userId || parsed->userId->empty()) throw std::runtime_error("the stored user has no userId");
            user = UserInfo::WithUserId(*parsed->userId);
            converted = true;
        } catch (const std::exception& error) {
            engine::LogError(std::string("PartyLoadingView: cannot read the stored backend user: ") + error.what());
            // No new user is made here, as that would give a player with a stored backend account
            // a different identity.
            return;
        }
    } else {
        user = UserInfo::CreateNew();
    }
    engine::LogInfo("Created user " + user.userId + " on " + user.createdDate.value_or(""));
    try {
        saveFile.Save(kLocalUserKey, user);
    } catch (const std::exception& error) {
        engine::LogError(std::string("PartyLoadingView: cannot save the local user: ") + error.what());
        return;
    }
    // Reached only after a successful save, so the event is not sent for a user that was not
    // stored. The flag tells a converted backend user from a new one.
    AnalyticsManager::shared().CreateAccount(user.userId, converted);
}

void PartyLoadingView::OnStarted() {
    View::OnStarted();
    if (commitLabel) {
        glm::vec4 color = commitLabel->color();
        // The label becomes invisible but keeps its text, which CopyCommitHash reads from it.
        color.a = 0.0f;
        commitLabel->SetColor(color);
        if (std::optional<BuildInfo> info = BuildInfo::Load()) commitLabel->SetText(info->latestCommitHash);
    }
    if (deviceIdLabel) deviceIdLabel->SetText("Device ID: " + platform::DeviceInfo::deviceUniqueIdentifier());
    startTime = static_cast<float>(engine::Time::time());
    if (!loginToGameService) {
        DownloadAddressablesIfNeeded().Forget("PartyLoadingView content check");
        return;
    }
    // Under the screen: the login lives and ends with it.
    engine::GameObject& object = engine::Instantiate(loginTemplate, &gameObject());
    loginInstance = object.GetComponent<GameServiceLogin>();
    if (!loginInstance) {
        ReportError(FailedStep::Login, "The login template carries no GameServiceLogin");
        return;
    }
    engine::Ref<PartyLoadingView> self(this);
    // The screen is passed as the owner so that OnDestroyed can remove both listeners with
    // RemoveOwner.
    loginInstance->loginSuccess.Add(
        [self](const GameServiceLoginResult& result) {
            if (self) self->HandleGameServiceLoginSuccess(result);
        },
        this);
    loginInstance->loginError.Add(
        [self](const std::string& error) {
            if (self) self->HandleGameServiceLoginFailure(error);
        },
        this);
}

void PartyLoadingView::OnDestroyed() {
    View::OnDestroyed();
    if (loginInstance) {
        loginInstance->loginSuccess.RemoveOwner(this);
        loginInstance->loginError.RemoveOwner(this);
    }
}

void PartyLoadingView::HandleGameServiceLoginSuccess(const GameServiceLoginResult&) {
    // Clears a login failure only; a failed content check stays recorded and can still be retried.
    if (failedStep_ == FailedStep::Login) failedStep_ = FailedStep::None;
    DownloadAddressablesIfNeeded().Forget("PartyLoadingView content check");
}

void PartyLoadingView::HandleGameServiceLoginFailure(const std::string& error) {
    engine::LogError(std::string(kLoginFailed) + ": " + error);
    ++failedLogins_;
    if (failedLogins_ >= kLoginAttemptsBeforeOffline) {
        // The game plays without the backend: nothing on the landing needs it to start a game.
        engine::LogWarning(kGoingOnOffline);
        // Cleared because the login is given up, so a later RetryFailedStep does not start it
        // again.
        failedStep_ = FailedStep::None;
        DownloadAddressablesIfNeeded().Forget("PartyLoadingView content check");
        return;
    }
    using Reason = GameServiceLogin::FailureReason;
    // The reason picks the text key for the player, while the raw error goes along as the message.
    // Without a login instance the general text is used.
    const Reason reason = loginInstance ? loginInstance->lastFailureReason() : Reason::Other;
    ReportError(FailedStep::Login, error,
                reason == Reason::TitleIdMissing ? "alert_loading_error_reason_app_id"
                : reason == Reason::Unreachable  ? "alert_loading_error_reason_unreachable"
                                                 : "alert_loading_error_content");
}

void PartyLoadingView::ReportError(FailedStep step, const std::string& message, std::string reasonKey) {
    // The step and the text key are stored before publishing, so a listener that reads them or
    // retries at once finds the current values.
    failedStep_ = step;
    errorReasonKey_ = std::move(reasonKey);
    onLoadingError.Publish(message);
}

void PartyLoadingView::RetryFailedStep() {
    FailedStep step = failedStep_;
    // Cleared before the retry starts: if the retry fails immediately, ReportError records the
    // step again and that value must not be wiped afterwards.
    failedStep_ = FailedStep::None;
    switch (step) {
        case FailedStep::Login:
            if (loginInstance) {
                loginInstance->Login();
            } else {
                ReportError(FailedStep::Login, "The login template carries no GameServiceLogin");
            }
            break;
        case FailedStep::ContentCheck:
            LoadPartyScenesAddressableGroup().Forget("PartyLoadingView content check");
            break;
        case FailedStep::None:
            break;
    }
}

// Holds the content check back until OnFrame has run once, then starts it without waiting for its
// end.
engine::Task<void> PartyLoadingView::DownloadAddressablesIfNeeded() {
    engine::Ref<PartyLoadingView> self(this);
    // A raw capture: the wait ends cancelled when this screen is destroyed, and objects with
    // destructors in a co_await expression are destroyed twice by this compiler.
    co_await engine::WaitUntil([this] { return firstUpdateOccurred; }, destroyCancellationToken());
    if (!self) co_return;
    LoadPartyScenesAddressableGroup().Forget("PartyLoadingView content check");
}

// Asks for the download size and takes one of three ways: timed progress when nothing is to be
// fetched, the offline notice when there is no connection, or the real download. checkingContent_
// blocks a second run, so each way that leaves the screen usable has to clear it.
engine::Task<void> PartyLoadingView::LoadPartyScenesAddressableGroup() {
    if (checkingContent_) co_return;  // one check at a time
    checkingContent_ = true;
    engine::Ref<PartyLoadingView> self(this);
    engine::CancellationToken lifetime = destroyCancellationToken();
    std::exception_ptr failure;
    try {
        co_await engine::SwitchToMainThread();
        int64_t size = co_await ISceneContentSystem::Current().GetDownloadSizeAsync(partyLandingSceneName);
        if (!self) co_return;
        Logger::Log(fmt::format("PartyLanding addressable download size {0}", size));
        if (size <= 0) {
            onPreloadNextScene.Publish(EmptyMessage{});
            // The clock restarts here, otherwise the time spent on the login and the size request
            // would count as progress already made.
            startTime = static_cast<float>(engine::Time::time());
            shouldMockLoadingTime = true;
            // OnFrame advances loadingProgress through UpdateLoadingBarProgress; this wait merely
            // watches it.
            co_await engine::WaitUntil([this] { return loadingProgress >= 1.0f; }, lifetime);
            co_await engine::SwitchToMainThread();
            if (!self) co_return;
            checkingContent_ = false;
            EnablePlayButton();
            co_return;
        }
        if (connectivityMonitor) {
            std::optional<bool> connected = connectivityMonitor();
            // An unknown state, an empty optional, is treated like a connection and the download
            // is tried.
            if (connected && !*connected) {
                if (offlineAlert) offlineAlert->SetActive(true);
                // Must be cleared before leaving, or the retry button would find a check still
                // running and do nothing.
                checkingContent_ = false;
                co_return;
            }
        }
        AddressableSceneLoader::DownloadStream stream =
            co_await AddressableSceneLoader::shared().DownloadSceneIfNeeded(partyLandingSceneName);
        if (!self) co_return;
        // The coroutine can end while the download goes on, so checkingContent_ stays set until
        // the stream reports an error or its completion.
        stream
            .Subscribe(
                [self](const AddressableSceneLoader::DownloadItem& item) {
                    if (!self) return;
                    self->loadingProgress = item.download.Percent();
                    self->UpdateLoadingBarProgress();
                },
                [self](std::exception_ptr error) {
                    if (!self) return;
                    self->checkingContent_ = false;
                    self->ReportError(FailedStep::ContentCheck, PartyLoadingViewErrorText(error));
                },
                [self] {
                    if (!self) return;
                    self->checkingContent_ = false;
                    // Set explicitly so the bar ends full even if the last item reported less than
                    // 1.
                    self->loadingProgress = 1.0f;
                    self->UpdateLoadingBarProgress();
                    self->EnablePlayButton();
                })
            .AddTo(lifetime);
        // Published once the stream is subscribed, without waiting for the download to finish.
        if (self) onPreloadNextScene.Publish(EmptyMessage{});
    } catch (...) {
        // No rethrow inside a coroutine's handler: the failure is looked at after it.
        failure = std::current_exception();
    }
    // A cancelled wait means the screen is going away, so it is neither logged nor shown as an
    // error.
    if (failure && PartyLoadingViewIsCancellation(failure)) co_return;
    if (failure && self) {
        checkingContent_ = false;
        std::string message = PartyLoadingViewErrorText(failure);
        engine::LogError("PartyLoadingView: the content check failed: " + message);
        ReportError(FailedStep::ContentCheck, message);
    }
}

void PartyLoadingView::RetryAddressableDownload() {
    // The notice is hidden first, because the new check shows it again if the device is still
    // offline.
    if (offlineAlert) offlineAlert->SetActive(false);
    LoadPartyScenesAddressableGroup().Forget("PartyLoadingView content check");
}

void PartyLoadingView::OnFrame() {
    // Releases the wait in DownloadAddressablesIfNeeded.
    firstUpdateOccurred = true;
    UpdateLoadingBarProgress();
    // OK on a remote or keyboard is Play while this screen is on top.
    bool onTop = GetParentViewManager() && GetParentViewManager()->TopView() == this;
    // The button's active state doubles as the ready flag, so the key cannot start the game while
    // the content is still loading.
    if (onTop && playButton && playButton->activeSelf() &&
        (engine::Input::KeyDown(engine::KeyCode::Return) || engine::Input::KeyDown(engine::KeyCode::KeypadEnter))) {
        TapPlayButton();
    }
}

// Shows the real download progress, or computes the timed one from the clock. It can be called at
// any time, since it depends on the stored state and not on the number of calls.
void PartyLoadingView::UpdateLoadingBarProgress() {
    if (!loadingBar) return;
    if (!shouldMockLoadingTime) {
        loadingBar->SetProgress01(loadingProgress);
        return;
    }
    float now = static_cast<float>(engine::Time::time());
    // Stored unclamped, so it reaches 1 even if a frame overshoots. With a duration of 4 seconds,
    // 3 seconds after startTime give 0.75, and 5 seconds give 1.25. A duration of zero or less
    // finishes at once.
    loadingProgress = mockLoadingForSeconds > 0.0f ? (now - startTime) / mockLoadingForSeconds : 1.0f;
    float t = std::clamp(loadingProgress, 0.0f, 1.0f);
    // The curve shapes what is drawn and nothing else; the wait for the end tests the linear
    // value.
    loadingBar->SetProgress01(engine::EvaluateEase(mockLoadingAnimationCurve, t));
}

void PartyLoadingView::EnablePlayButton() {
    if (playButton) playButton->SetActive(true);
    if (loadingBar) loadingBar->gameObject().SetActive(false);
}

// Taps are only published as messages; what opens next is up to the subscribers.
void PartyLoadingView::TapPlayButton() { onTapPlay.Publish(EmptyMessage{}); }

void PartyLoadingView::TapWatchVideo() { onTapWatchVideo.Publish(EmptyMessage{}); }

void PartyLoadingView::CopyCommitHash() {
    if (!commitLabel || commitLabel->text().empty()) return;
    engine::Clipboard::SetText(commitLabel->text());
}

void PartyLoadingView::CopyDeviceId() {
    // Taken from the device and not from the label, whose text starts with "Device ID: ".
    const std::string id = platform::DeviceInfo::deviceUniqueIdentifier();
    if (id.empty()) return;
    engine::Clipboard::SetText(id);
}

engine::Task<void> PartyLoadingView::UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr) {
    // Redrawing the bar looks up both of its texts again, now in the new language. Nothing is
    // awaited, so the task is complete when the call returns.
    UpdateLoadingBarProgress();
    co_return;
}

}  // namespace Fizzmoor::Common
