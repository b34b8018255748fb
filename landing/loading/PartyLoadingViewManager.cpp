/*
 * Takes the loading scene from start-up to the activated landing. OnStarted passes an opening link
 * on to analytics, then starts a coroutine that waits for the localisation, creates the loading
 * screen and subscribes to its brokers before opening it. From then on those brokers steer: the
 * preload request fills metaGameListViewLoadingTask, and Play, from the loading or the instruction
 * screen, waits on that handle and activates it, so the preload has to come first. Errors of the
 * view, the preload and the landing load meet in one dialog, whose retry picks the step by the
 * view's failedStep.
 */
#include "landing/loading/PartyLoadingViewManager.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizationManager.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "platform/deeplink/IDeepLinkSource.h"

#include <fmt/format.h>

#include <iostream>

namespace Fizzmoor::Common {
namespace {

// Rethrows the stored exception to sort it by type; the specific handler has to stand before the
// catch-all. The pointer must not be null, since rethrowing a null one is undefined.
bool PartyLoadingViewManagerIsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const engine::OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string Localized(const char* key) {
    return LocalizationExtensions::GetTableString(key, LocalizationTableName::Main, {});
}

// Gives what() for a standard exception and a fixed text for any other thrown type. Needs a
// non-null pointer, which is why callers test theirs first.
std::string PartyLoadingViewManagerErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

// The entries hold the addresses of the template fields, not copies, so they are good only while
// this manager lives.
std::vector<ViewManager::TemplateField> PartyLoadingViewManager::TemplateFields() const {
    return {{std::type_index(typeid(PartyLoadingView)), &loadingScreenTemplate},
            {std::type_index(typeid(AlertDialogView)), &alertDialogTemplate},
            {std::type_index(typeid(GameInstructionsView)), &instructionsScreenTemplate}};
}

void PartyLoadingViewManager::OnCreated() {
    ViewManager::OnCreated();
    // Done on creation, so that the check is over before OnStarted opens the loading screen.
    SaveFileUtils::VerifySaveFileIntegrityAndDeleteIfCorrupted();
}

void PartyLoadingViewManager::OnStarted() {
    ViewManager::OnStarted();
    // The attribution session: the link the app was opened with, when it carries parameters.
    std::string url = platform::IDeepLinkSource::Current().absoluteURL();
    if (!url.empty()) {
        // A link that cannot be parsed gives no value and is passed over. The error argument stays
        // empty because the link is read locally here.
        if (std::optional<AttributionLink> link = AttributionLink::FromUrl(url)) {
            OnAttributionLinkReceived(link->content, link->properties, std::nullopt);
        }
    }
    // Not awaited: OnStarted returns while the coroutine still waits for the language and fonts
    // over the coming frames.
    OpenPartyLandingView().Forget("PartyLoadingViewManager.OpenPartyLandingView");
}

void PartyLoadingViewManager::OnFrame() {
    ViewManager::OnFrame();
    // OK on a remote or keyboard answers the error dialog.
    if (loadingErrorAlert && (engine::Input::KeyDown(engine::KeyCode::Return) ||
                              engine::Input::KeyDown(engine::KeyCode::KeypadEnter))) {
        // The retry clears loadingErrorAlert at once, so a key press while the dialog is still
        // closing does not start a second retry.
        RetryAfterLoadingError();
    }
}

engine::Task<void> PartyLoadingViewManager::OpenPartyLandingView() {
    engine::LogWarning(kWaitingForFont);
    engine::CancellationToken lifetime = destroyCancellationToken();
    // Tested in this order because the manager may not exist yet, and its settings count only once
    // it is initialised. The token ends the wait if this object is destroyed first.
    co_await engine::WaitUntil(
        [] {
            LocalizationManager* manager = LocalizationManager::Instance();
            return manager && manager->initialized.Value() && manager->currentSettings.Value() != nullptr;
        },
        lifetime);
    engine::LogWarning(kLoadedFont);
    engine::GameObject& object = engine::Instantiate(GetTemplate<PartyLoadingView>(), &gameObject());
    PartyLoadingView* view = object.GetComponent<PartyLoadingView>();
    loadingView = view;
    // The handlers hold a Ref instead of a bare this, so one that runs after the manager is gone
    // finds it empty and does nothing.
    engine::Ref<PartyLoadingViewManager> self(this);
    view->onTapWatchVideo.Subscribe([self](const EmptyMessage&) {
        if (self) self->OpenInstructionVideoView();
    }, lifetime);
    view->onTapPlay.Subscribe([self](const EmptyMessage&) {
        if (self) self->OpenMetaGameListView().Forget("PartyLoadingViewManager.OpenMetaGameListView");
    }, lifetime);
    view->onPreloadNextScene.Subscribe([self](const EmptyMessage&) {
        if (self) self->PreloadMetaGameListView().Forget("PartyLoadingViewManager.PreloadMetaGameListView");
    }, lifetime);
    view->onLoadingError.Subscribe([self](const std::string& message) {
        if (self) self->OpenLoadingErrorAlert(message);
    }, lifetime);
    // Comes after the subscriptions, so that whatever the view publishes while it opens already
    // has a handler.
    co_await OpenView(view, true);
}

engine::Task<void> PartyLoadingViewManager::PreloadMetaGameListView() {
    // Two guards: preloading_ covers the time before a handle exists, the handle's own state the
    // time after. A failed handle passes, which is what lets a retry request the landing again.
    if (preloading_) co_return;
    if (metaGameListViewLoadingTask.IsValid() && metaGameListViewLoadingTask.Status() != engine::OperationStatus::Failed) {
        co_return;  // requested already
    }
    preloading_ = true;
    engine::Ref<PartyLoadingViewManager> self(this);
    // A running download of the landing fetches what the load needs; waiting for it keeps the
    // load from fetching the same files a second time.
    co_await engine::WaitUntil(
        [] { return AddressableSceneLoader::shared().downloadSceneHandles().count(partyLandingSceneName) == 0; },
        destroyCancellationToken());
    // The manager can be destroyed during any co_await, so self is tested before a member is
    // touched again.
    if (!self) co_return;
    // A failed download also leaves the handle map and so ends the wait above. In that case the
    // content is not complete, and loading now would run ahead of the retry.
    if (loadingView && loadingView->failedStep() == PartyLoadingView::FailedStep::ContentCheck) {
        preloading_ = false;  // the retry of the content check requests the preload again
        co_return;
    }
    std::exception_ptr failure;
    try {
        AddressableSceneLoader& loader = AddressableSceneLoader::shared();
        co_await loader.EnsureSpaceFor(partyLandingSceneName);
        if (!self) co_return;
        // The loader refuses a key that it still holds, so the record of an earlier failed load
        // has to go before the new request.
        AddressableSceneLoader::shared().ForgetFailedLoad(partyLandingSceneName);
        // The false holds the activation back until Play, since a Single load replaces this scene.
        // The handle is not awaited here: a load that fails later shows only when
        // OpenMetaGameListView checks its status.
        metaGameListViewLoadingTask = AddressableSceneLoader::shared().LoadSceneAsync(
            partyLandingSceneName, engine::LoadSceneMode::Single, false, 100);
    } catch (...) {
        // No rethrow inside a coroutine's handler: the failure is looked at after it.
        failure = std::current_exception();
    }
    // Cancellation is a shutdown and not a loading error, so it opens no dialog.
    if (failure && PartyLoadingViewManagerIsCancellation(failure)) co_return;
    if (!self) co_return;
    // Reset before the dialog opens, because its retry calls this method again and would otherwise
    // stop at the first guard.
    preloading_ = false;
    if (failure) {
        engine::LogError("PartyLoadingViewManager: the landing preload failed: " + PartyLoadingViewManagerErrorText(failure));
        OpenLoadingErrorAlert(PartyLoadingViewManagerErrorText(failure));
    }
}

engine::Task<void> PartyLoadingViewManager::OpenMetaGameListView() {
    if (!metaGameListViewLoadingTask.IsValid()) {
        engine::LogError("PartyLoadingViewManager: Play before the landing preload was requested");
        co_return;
    }
    // Blocks the main thread until the landing is loaded as far as it goes without activation.
    metaGameListViewLoadingTask.WaitForCompletion();
    // The wait returns for a failed load too, so the status decides. The exception may be absent,
    // and then the fixed text stands in for it.
    if (metaGameListViewLoadingTask.Status() != engine::OperationStatus::Succeeded) {
        std::string message = metaGameListViewLoadingTask.OperationException()
                                  ? PartyLoadingViewManagerErrorText(metaGameListViewLoadingTask.OperationException())
                                  : "the landing did not load";
        engine::LogError("PartyLoadingViewManager: the landing failed to load: " + message);
        // The handle stays failed, so the dialog's retry can preload again. That retry only loads;
        // the player has to tap Play once more to activate.
        OpenLoadingErrorAlert(message);
        co_return;
    }
    engine::LogInfo("PartyLoadingViewManager: activating the landing");
    co_await metaGameListViewLoadingTask.ActivateAsync();
}

void PartyLoadingViewManager::OpenLoadingErrorAlert(const std::string& message) {
    engine::LogError("PartyLoadingViewManager: loading error: " + message);
    if (loadingErrorAlert) return;  // one dialog; its retry covers this error too
    engine::Ref<PartyLoadingViewManager> self(this);
    // The view's reason wins when it has one; otherwise, as with no view yet, the general text is
    // used. The raw message goes to the log only.
    const std::string reasonKey =
        loadingView && !loadingView->errorReasonKey().empty() ? loadingView->errorReasonKey() : "alert_loading_error_content";
    auto model = std::make_shared<AlertDialogViewModel>(
        Localized("alert_loading_error_title"), Localized(reasonKey.c_str()), std::nullopt, std::nullopt,
        std::nullopt, Localized("button_retry"), std::nullopt, std::nullopt, std::nullopt,
        [self] {
            if (self) self->RetryAfterLoadingError();
        });
    engine::Task<AlertDialogView*> opening = OpenAlertDialog(model, false);
    // On the stack before its fade: remember it at once so that a second error finds it.
    if (auto* top = dynamic_cast<AlertDialogView*>(TopView())) loadingErrorAlert = top;
    opening.Forget("PartyLoadingViewManager.OpenLoadingErrorAlert");
    engine::LogInfo("PartyLoadingViewManager: showing the loading error dialog");
}

// Reached from the dialog's button and from the Enter keys; whichever comes second finds no dialog
// and returns.
void PartyLoadingViewManager::RetryAfterLoadingError() {
    if (!loadingErrorAlert) return;
    AlertDialogView* dialog = loadingErrorAlert.get();
    // Cleared before the retry starts: if the retry fails at once, OpenLoadingErrorAlert must see
    // no open dialog, or it would drop the new error.
    loadingErrorAlert = nullptr;
    CloseView(dialog, true).Forget("PartyLoadingViewManager close error dialog");
    engine::LogInfo("PartyLoadingViewManager: retrying after the loading error");
    // With FailedStep::None the error came from the preload or the landing load, which the view
    // does not know about, so the preload is what runs again.
    if (loadingView && loadingView->failedStep() != PartyLoadingView::FailedStep::None) {
        loadingView->RetryFailedStep();
    } else {
        PreloadMetaGameListView().Forget("PartyLoadingViewManager.PreloadMetaGameListView");
    }
}

void PartyLoadingViewManager::OpenInstructionVideoView() {
    if (instructionsView) return;  // open already
    if (!game) {
        engine::LogError("PartyLoadingViewManager: no game is set for the instruction screen");
        return;
    }
    // A copy, because the shared game is const and the notes filled in below belong to this screen
    // only.
    ActivityBase explained = *game;
    if (explained.localizedVideoNotes.empty())
        for (const std::string& key : instructionNoteKeys) explained.localizedVideoNotes.push_back(Localized(key.c_str()));
    engine::GameObject& object = engine::Instantiate(GetTemplate<GameInstructionsView>(), &gameObject());
    GameInstructionsView* view = object.GetComponent<GameInstructionsView>();
    if (!view) {
        engine::LogError("PartyLoadingViewManager: the instruction screen template has no GameInstructionsView");
        // Removes the instance just created, so that no unusable screen stays under the manager.
        engine::Destroy(&object);
        return;
    }
    // Set before the view opens, so that a second tap during the opening returns at the top.
    instructionsView = view;
    auto model = std::make_shared<GameInstructionsViewModel>(std::move(explained));
    view->SetModel(model);
    engine::CancellationToken lifetime = destroyCancellationToken();
    engine::Ref<PartyLoadingViewManager> self(this);
    engine::Ref<GameInstructionsView> shown(view);
    model->onTapClose.Subscribe([self, shown](const EmptyMessage&) {
        if (self && shown) self->CloseView(shown.get(), true).Forget("PartyLoadingViewManager close instructions");
    }, lifetime);
    // Closes the instructions and goes on exactly as Play on the loading screen does, including
    // the logged refusal when no preload was requested.
    model->onTapPlay.Subscribe([self, shown](const EmptyMessage&) {
        if (!self) return;
        if (shown) self->CloseView(shown.get(), true).Forget("PartyLoadingViewManager close instructions");
        self->OpenMetaGameListView().Forget("PartyLoadingViewManager.OpenMetaGameListView");
    }, lifetime);
    AnalyticsManager::shared().TrackTappedPartyQuestionMark();
    OpenView(view, true).Forget("PartyLoadingViewManager open instructions");
}

void PartyLoadingViewManager::OnAttributionLinkReceived(const AttributionLinkContent& content,
                                                        const AttributionLinkProperties& properties,
                                                        const std::optional<std::string>& error) {
    engine::LogInfo("PartyLoadingViewManager: attribution link " + content.ToJson().dump() + " " +
                    properties.ToJson().dump());
    if (error) {
        std::cout << "Error : " << *error << std::endl;
        return;
    }
    // The control parameters only decide whether the link counts; what goes on to analytics is the
    // custom metadata.
    if (properties.controlParameters.empty()) return;
    std::cout << "Deeplink params : " << content.ToJson().dump() << " " << properties.ToJson().dump() << std::endl;
    HandleAttributionDeepLink(content.customMetadata);
}

// Builds one object with a property per metadata entry and uses it twice, for the user properties
// and for the deep link event. An empty map still sends both, with an empty object.
void PartyLoadingViewManager::HandleAttributionDeepLink(const std::map<std::string, std::string>& metadata) {
    AnalyticsValue properties = AnalyticsValue::Object();
    for (const auto& [key, value] : metadata) properties.Set(key, value);
    AnalyticsManager::shared().SetUserProperties(properties, true);
    AnalyticsManager::shared().OpenAttributionDeepLink(properties);
}

}  // namespace Fizzmoor::Common
