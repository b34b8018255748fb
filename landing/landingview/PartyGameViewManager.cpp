/*
 * Drives the landing's screens: it opens the gallery, sends a tapped tile to a details popup or on
 * to its game, and lays surveys, settings and setup dialogs over the gallery. Dialogs lock the
 * gallery while they are up, and their closing handlers unlock it, so a new way out of a screen
 * has to do the same. Objects may be destroyed while a task is suspended, so tasks and handlers
 * hold engine::Ref copies and test them before use. Flags in the save file decide which prompts
 * still appear.
 */
#include "landing/landingview/PartyGameViewManager.h"

#include "foundation/focus/KeyboardController.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/permissions/PermissionsManager.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/TextInputQuestion.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/views/AlertDialogView.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "gameruntime/definitions/MetagameTypeExtensions.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/BGMManager.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"
#include "landing/gallery/BaseMetaGameViewManager.h"
#include "landing/screens/BetaEmailSurveySubmittedView.h"
#include "landing/screens/DemoTVSetupInstructorView.h"
#include "landing/screens/LanguageSelectionView.h"
#include "landing/screens/PartySettingsView.h"
#include "landing/screens/RateUsView.h"

#include <memory>

namespace Fizzmoor::Common {
namespace {

// A missing tile and a tile without a game both read as Placeholder, so code that must tell these
// from a real placeholder tile has to test tile->game itself, as TransitionToMetaGameViewManager
// does.
GameId GameOf(const PartyMetaGameTile* tile) {
    return tile && tile->game ? tile->game->id : GameId::Placeholder;
}

MetagameType TypeOf(const PartyMetaGameTile* tile) {
    // A tile without a game is of no known kind.
    if (!tile || !tile->game) return MetagameType::Unknown;
    return MetagameTypeExtensions::GetMetagameTypeFromGameId(tile->game->id);
}

// May return null after logging, so callers test the result and carry on without analytics.
PartyMetagameAnalyticsTracker* Tracker() {
    PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance();
    if (!tracker) engine::LogError("PartyGameViewManager: no metagame analytics tracker is running");
    return tracker;
}

// A task that finishes without doing anything, for a callback that must return a task when its
// manager is gone.
engine::Task<void> Nothing() { co_return; }

// Instantiates a template and returns its T component. It throws std::logic_error if the template
// has no build function or the built object carries no T; in the second case the object is
// destroyed first, so a failed screen does not stay in the scene.
template <class T>
T* Create(const engine::Prefab& prefab, engine::GameObject* parent) {
    if (!prefab.build) throw std::logic_error("PartyGameViewManager: a screen template is not set");
    engine::GameObject& object = engine::Instantiate(prefab, parent);
    T* view = object.GetComponent<T>();
    if (!view) {
        engine::Destroy(&object);
        throw std::logic_error("PartyGameViewManager: the template " + prefab.name + " carries no " + engine::TypeName(typeid(T)));
    }
    return view;
}

}  // namespace

// Pairs each template field with the view type it must carry. MobileTVSetupOnboardingView is
// listed twice, for iOS and Android, so the type alone does not identify a field.
std::vector<ViewManager::TemplateField> PartyGameViewManager::TemplateFields() const {
    return {{std::type_index(typeid(MetaGameListView)), &metaGameListViewTemplate},
            {std::type_index(typeid(PartySettingsView)), &settingsViewTemplate},
            {std::type_index(typeid(LanguageSelectionView)), &languageSelectionViewTemplate},
            {std::type_index(typeid(SurveyManager)), &betaEmailSurveyTemplate},
            {std::type_index(typeid(BetaEmailSurveySubmittedView)), &betaEmailSurveySubmittedView},
            {std::type_index(typeid(RateUsView)), &rateUsView},
            {std::type_index(typeid(DemoTVSetupInstructorView)), &demoTVSetupInstructorViewTemplate},
            {std::type_index(typeid(MobileTVSetupOnboardingView)), &iosInstructionsViewTemplate},
            {std::type_index(typeid(MobileTVSetupOnboardingView)), &androidInstructionsViewTemplate},
            {std::type_index(typeid(AlertDialogView)), &alertDialogTemplate}};
}

void PartyGameViewManager::SaveBool(const char* key, bool value) { SaveFileUtils::store().Save(key, value); }

// A key that was never saved reads as false, which makes a prompt count as not yet shown.
bool PartyGameViewManager::LoadBool(const char* key) { return SaveFileUtils::store().Load(key, false); }

// Accepts null because handlers pass the result of a weak reference, which is empty once the
// gallery is destroyed.
void PartyGameViewManager::SetGalleryInteraction(MetaGameListView* gallery, bool on) {
    if (gallery) gallery->UpdateGalleryInteractionStatus(on);
}

void PartyGameViewManager::OnStarted() {
    ViewManager::OnStarted();
    if (DebugManager* debug = DebugManager::Instance()) debug->partyGameViewManager = this;
    OpenMetaGameListView();
}

void PartyGameViewManager::OnDestroyed() {
    // The pointer is cleared only if it still names this manager, so another manager that has
    // registered since then keeps its place.
    if (DebugManager* debug = DebugManager::Instance(); debug && debug->partyGameViewManager == this) {
        debug->partyGameViewManager = nullptr;
    }
    ViewManager::OnDestroyed();
}

// The music object is switched on and off together with this manager.
void PartyGameViewManager::OnActivated() {
    if (BGMManager* music = BGMManager::Instance()) music->gameObject().SetActive(true);
}

void PartyGameViewManager::OnDeactivated() {
    if (BGMManager* music = BGMManager::Instance()) music->gameObject().SetActive(false);
}

void PartyGameViewManager::OpenMetaGameListView() { RunOpening().Forget("PartyGameViewManager.OpenMetaGameListView"); }

// Creates the gallery, subscribes to it and then opens it, so that a tap during the opening
// already has its handlers. The rating prompt comes next and the gallery's own check for an
// available task last.
engine::Task<void> PartyGameViewManager::RunOpening() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    MetaGameListView* gallery = Create<MetaGameListView>(metaGameListViewTemplate, &gameObject());
    metaGameListView = gallery;
    gallery->eventSystem = eventSystem;
    // A flag that a stopped match left set would hold the unlock sequence back for good.
    gallery->isRematching = false;
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<MetaGameListView> galleryRef(gallery);
    gallery->onTapSettings.Subscribe([self, galleryRef](const EmptyMessage&) {
        if (self && galleryRef) self->OpenSettingsView(galleryRef.get());
    }, lifetime);
    // Three handlers share the tile tap. This one records the view; the other two test
    // metaGamePopupView.build in opposite ways, so a tap leads to the popup or to the direct
    // start, not to both.
    gallery->onTapTile.Subscribe([](const engine::Ref<PartyMetaGameTile>& tile) {
        if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->TrackViewMetagame(TypeOf(tile.get()));
    }, lifetime);
    gallery->onTapTile.Subscribe([self, galleryRef](const engine::Ref<PartyMetaGameTile>& tile) {
        if (!self || !galleryRef || !tile || !tile->metaGamePopupView.build) return;
        self->OpenMetaGamePopupView(tile.get(), galleryRef.get());
    }, lifetime);
    gallery->onTapTile.Subscribe([self, galleryRef](const engine::Ref<PartyMetaGameTile>& tile) {
        if (!self || !galleryRef || !tile || tile->metaGamePopupView.build) return;
        self->RunTileTap(tile, galleryRef).Forget("PartyGameViewManager.TapTile");
    }, lifetime);
    engine::Task<void> open = OpenView(gallery, true);
    co_await open;
    // The manager or the gallery may have been destroyed while the opening was awaited.
    if (!self || !galleryRef) co_return;
    engine::LogInfo(kLandingOpen);
    engine::Task<bool> rating = ShowAppRatingSurveyIfNeeded(gallery);
    co_await rating;
    if (!self || !galleryRef) co_return;
    galleryRef->CheckAvailableTask();
}

// Handles a tile without a details popup. It may first show the TV hint for the quick demo;
// otherwise it hands over to the game directly.
engine::Task<void> PartyGameViewManager::RunTileTap(engine::Ref<PartyMetaGameTile> tile, engine::Ref<MetaGameListView> gallery) {
    const int displays = PartyMetagameAnalyticsTracker::displaysConnected();
    AnalyticsManager::shared().TrackTappedMetagameWithConnectedDisplays(displays);
    // More than one display means a second screen is already connected, so the hint is marked as
    // shown and will not appear later, even with a single display.
    if (displays > 1) SaveBool(kHasShownTVOnboarding, true);
    if (GameOf(tile.get()) == GameId::QuickDemo && ShouldShowTVOnboarding()) {
        if (offersTVSetupHint) {
            engine::Task<void> hint = ShowTVInstructorHintDialog(tile.get(), gallery.get());
            // This wait covers the opening of the hint, not the player's answer. The hint's
            // buttons start the game themselves, so this task must end here or the game would be
            // opened twice.
            co_await hint;
            co_return;
        }
        // Where no hint is offered the demo starts at once rather than not at all.
        engine::LogInfo("PartyGameViewManager: no TV-setup hint on this build; the demo starts");
    }
    if (!tile || !gallery) co_return;
    engine::Task<void> handOver = TransitionToMetaGameViewManager(tile.get(), gallery.get());
    co_await handOver;
}

// The tile must not be null, since RunPopup reads its template at once; the tap handler checks
// this before calling.
void PartyGameViewManager::OpenMetaGamePopupView(PartyMetaGameTile* tile, MetaGameListView* parent) {
    RunPopup(engine::Ref<PartyMetaGameTile>(tile), engine::Ref<MetaGameListView>(parent)).Forget("PartyGameViewManager.OpenMetaGamePopupView");
}

engine::Task<void> PartyGameViewManager::RunPopup(engine::Ref<PartyMetaGameTile> tile, engine::Ref<MetaGameListView> parent) {
    engine::CancellationToken lifetime = destroyCancellationToken();
    SetGalleryInteraction(parent.get(), false);
    BaseMetaGameDetailsView* popup = Create<BaseMetaGameDetailsView>(tile->metaGamePopupView, &gameObject());
    popup->tile = tile;
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<BaseMetaGameDetailsView> popupRef(popup);
    popup->onTapClose.Subscribe([self, parent, popupRef](const EmptyMessage&) {
        if (!self) return;
        SetGalleryInteraction(parent.get(), true);
        if (popupRef) self->CloseView(popupRef.get(), true).Forget("PartyGameViewManager.ClosePopup");
    }, lifetime);
    popup->onTapStart.SubscribeAsync([self, parent, popupRef, tile](const std::shared_ptr<ActivityBase>&) -> engine::Task<> {
        if (!self) co_return;
        // The gallery is unlocked before the hand-over because the transition can stop early, for
        // example when the camera is refused. If it goes ahead, it locks the gallery again itself.
        SetGalleryInteraction(parent.get(), true);
        if (popupRef) self->CloseView(popupRef.get(), true).Forget("PartyGameViewManager.ClosePopup");
        if (!tile || !parent) co_return;
        engine::Task<void> handOver = self->TransitionToMetaGameViewManager(tile.get(), parent.get());
        co_await handOver;
    }, lifetime);
    engine::Task<void> open = OpenView(popup, true);
    co_await open;
}

// Takes a tile to its game, in order: a placeholder goes to the survey, a tile without a view
// manager stops, the camera is cleared if needed, and then the child manager is opened, wired up
// and reported to analytics. The raw pointers are put into references first because the permission
// request can suspend this task.
engine::Task<void> PartyGameViewManager::TransitionToMetaGameViewManager(PartyMetaGameTile* tilePtr, MetaGameListView* listPtr) {
    engine::Ref<PartyMetaGameTile> tile(tilePtr);
    engine::Ref<MetaGameListView> gameListView(listPtr);
    engine::Ref<PartyGameViewManager> self(this);
    if (!tile) co_return;
    if (tile->game && tile->game->id == GameId::Placeholder) {
        TransitionToPlaceholderTileSurvey(gameListView.get());
        co_return;
    }
    if (!tile->viewManager.build) co_return;
    const GameId id = GameOf(tile.get());
    // A tile without a game also goes through the camera check. The permissions member, when set,
    // takes the place of the shared PermissionsManager.
    if (!tile->game || GameIdMethods::RequiresCameraPermissions(id)) {
        engine::Task<PermissionsManager::PermissionState> ask = (permissions ? *permissions : PermissionsManager::instance()).ResolveCameraPermission();
        const PermissionsManager::PermissionState state = co_await ask;
        if (!self) co_return;
        // Any answer other than Granted ends here, before the gallery is locked, so there is
        // nothing to undo.
        if (state != PermissionsManager::PermissionState::Granted) {
            engine::LogError(kCameraDenied);
            engine::Task<void> alert = OpenCameraPermissionsAlert();
            co_await alert;
            co_return;
        }
    }
    // The tile may have gone away while the permission question was open.
    if (!tile) co_return;
    SetGalleryInteraction(gameListView.get(), false);
    BaseMetaGameViewManager* child = nullptr;
    std::string failure;
    // The exception is kept as text so that a throw and a null child share the recovery below.
    // Without it the gallery would stay locked with no game over it.
    try {
        child = OpenViewManager<BaseMetaGameViewManager>(tile->viewManager);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!child) {
        engine::LogError("PartyGameViewManager: the meta game could not open: " + failure);
        SetGalleryInteraction(gameListView.get(), true);
        co_return;
    }
    // These are set after OpenViewManager has returned, so child code that runs during the opening
    // cannot rely on them.
    child->tile = tile;
    child->metaGameListview = gameListView;
    engine::CancellationToken lifetime = destroyCancellationToken();
    engine::Ref<BaseMetaGameViewManager> childRef(child);
    // The handler's copies share this flag, so the clean-up runs once even if the child reports
    // its closed views more than once.
    auto closed = std::make_shared<bool>(false);
    child->allViewsAreClosed.Subscribe([gameListView, childRef, closed](const EmptyMessage&) {
        if (*closed) return;
        *closed = true;
        SetGalleryInteraction(gameListView.get(), true);
        if (gameListView) gameListView->isRematching = false;
        if (childRef) engine::Destroy(&childRef->gameObject());
    }, lifetime);
    // The rating prompt is considered again on leaving a game, since the count of completed games
    // may have passed its threshold by then.
    child->exitMetaGame.Subscribe([self, gameListView](const EmptyMessage&) {
        if (self) self->ShowAppRatingSurveyIfNeeded(gameListView.get()).Forget("PartyGameViewManager.RatingAfterExit");
    }, lifetime);
    // A restart runs the whole transition again, with a new permission check, a new child and new
    // tracking values.
    child->restartMetaGame.SubscribeAsync([self, tile, gameListView](const EmptyMessage&) -> engine::Task<> {
        if (!self || !tile) co_return;
        engine::Task<void> again = self->TransitionToMetaGameViewManager(tile.get(), gameListView.get());
        co_await again;
    }, lifetime);
    const MetagameType type = TypeOf(tile.get());
    PartyMetagameAnalyticsTracker* tracker = Tracker();
    // Tracking is set up for this type before its active record is requested further down.
    if (tracker) tracker->InitTrackingValuesForType(type);
    // A null config means the child is not played as a best-of-N match, and then neither the round
    // count nor the recording manager is set.
    if (BestOfNMetagameConfig* config = child->partyMatchConfig()) {
        // The demo's three rounds are written before the count is copied to analytics, so the
        // record shows 3 and not the configured number.
        if (id == GameId::QuickDemo) config->numberOfRounds = 3;
        child->metaGameRecordingManager = metaGameRecordingManager;
        if (tracker) {
            if (auto* record = tracker->GetActiveTracker<PartyMetagameAnalyticsTracker::BestOfNTrackingValues>()) {
                record->numberOfRounds = config->numberOfRounds;
            }
        }
    }
    // The start is reported last, when the round count is already in the record.
    if (tracker) tracker->TrackStartMetagame(type);
}

// A finished survey comes back to this method. If an email was answered, the flag is set by then
// and the thank-you screen follows.
void PartyGameViewManager::TransitionToPlaceholderTileSurvey(MetaGameListView* parent) {
    if (LoadBool(kHasSubmittedUserEmail)) ShowPlaceholderTileThankYou(parent);
    else ShowPlaceholderTileSurvey(parent);
}

// The survey starts through StartSurvey and not OpenView, so this method tells the gallery itself
// that it is hidden. OnReturnFromSurvey sends the matching visible message and unlocks it.
// Skipping or terminating leads there directly; completing leads there after the thank-you screen
// is closed.
void PartyGameViewManager::ShowPlaceholderTileSurvey(MetaGameListView* parent) {
    SetGalleryInteraction(parent, false);
    SurveyManager* survey = Create<SurveyManager>(betaEmailSurveyTemplate, nullptr);
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<MetaGameListView> parentRef(parent);
    survey->onTerminateSurvey.Add([self, parentRef] {
        if (self) self->OnReturnFromSurvey(parentRef.get());
    });
    survey->onSkipSurvey.Add([self, parentRef] {
        if (self) self->OnReturnFromSurvey(parentRef.get());
    });
    survey->onCompleteSurvey.Add([self, parentRef] {
        if (self) self->TransitionToPlaceholderTileSurvey(parentRef.get());
    });
    // Runs per answered question and ignores those that are not email text inputs. The flag is
    // saved at the answer, not at completion, so a player who enters an email and then skips the
    // rest is not asked again.
    survey->onAnswerQuestion.Add([](SurveyQuestion& question) {
        auto* text = dynamic_cast<TextInputQuestion*>(&question);
        if (!text || text->format != TextInputQuestion::TextFormat::Email) return;
        AnalyticsManager::shared().TrackEmailRegistration(text->inputText, "coming_soon_tile", std::nullopt);
        SaveBool(kHasSubmittedUserEmail, true);
    });
    // Clears the selection so that no gallery element keeps the input focus under the survey.
    if (eventSystem) eventSystem->SetSelectedGameObject(nullptr);
    if (parent) parent->onViewHidden.Publish({});
    survey->StartSurvey();
}

void PartyGameViewManager::OnReturnFromSurvey(MetaGameListView* parent) {
    if (parent) parent->onViewVisible.Publish({});
    SetGalleryInteraction(parent, true);
}

void PartyGameViewManager::ShowPlaceholderTileThankYou(MetaGameListView* parent) {
    RunThankYou(engine::Ref<MetaGameListView>(parent)).Forget("PartyGameViewManager.ShowPlaceholderTileThankYou");
}

engine::Task<void> PartyGameViewManager::RunThankYou(engine::Ref<MetaGameListView> parent) {
    SetGalleryInteraction(parent.get(), false);
    auto* view = Create<BetaEmailSurveySubmittedView>(betaEmailSurveySubmittedView, nullptr);
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> viewRef(view);
    view->onBackPressed.SubscribeAwait([self, viewRef, parent](const EmptyMessage&) -> engine::Task<> {
        if (!self || !viewRef) co_return;
        engine::Task<void> close = self->CloseView(viewRef.get(), true);
        // Closing is awaited so that the gallery is announced as visible after the thank-you
        // screen has gone.
        co_await close;
        if (self) self->OnReturnFromSurvey(parent.get());
    }, destroyCancellationToken());
    engine::Task<void> open = OpenView(view, true);
    co_await open;
}

// Besides answering, this can write the flag: with two displays connected it saves true and
// returns false, and a later call with one display still returns false. When onboarding prompts
// are hidden globally, it returns before anything is saved.
bool PartyGameViewManager::ShouldShowTVOnboarding() {
    if (GlobalConfig::instance().hideAllOnboardingPrompts) return false;
    if (PartyMetagameAnalyticsTracker::displaysConnected() > 1) SaveBool(kHasShownTVOnboarding, true);
    return !LoadBool(kHasShownTVOnboarding);
}

// Offers three answers before the demo: ignore starts the game and lets the hint return next time,
// learn more opens the instructions, and don't show again starts the game. The last two save the
// flag that suppresses the hint.
engine::Task<void> PartyGameViewManager::ShowTVInstructorHintDialog(PartyMetaGameTile* tilePtr, MetaGameListView* parentPtr) {
    engine::Ref<PartyMetaGameTile> tile(tilePtr);
    engine::Ref<MetaGameListView> parent(parentPtr);
    engine::CancellationToken lifetime = destroyCancellationToken();
    AnalyticsManager::shared().TrackTVOptimalSetupInstructorDialog("shown");
    SetGalleryInteraction(parent.get(), false);
    auto* hint = Create<DemoTVSetupInstructorView>(demoTVSetupInstructorViewTemplate, &gameObject());
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> hintRef(hint);
    // One answer per hint: the buttons share it.
    auto answered = std::make_shared<bool>(false);
    // Shared first step of all three buttons. It returns true for the first tap while the manager
    // is alive and false otherwise, so a quick second tap cannot start another hand-over. The
    // handlers use self without a test of their own because true implies that it is valid.
    auto answer = [self, hintRef, parent, answered](const char* action, bool suppress) {
        if (!self || *answered) return false;
        *answered = true;
        AnalyticsManager::shared().TrackTVOptimalSetupInstructorDialog(action);
        if (suppress) SaveBool(kHasShownTVOnboarding, true);
        SetGalleryInteraction(parent.get(), true);
        if (hintRef) self->CloseView(hintRef.get(), true).Forget("PartyGameViewManager.CloseHint");
        return true;
    };
    hint->didTapIgnoreButton.SubscribeAsync([self, tile, parent, answer](const EmptyMessage&) -> engine::Task<> {
        if (!answer("tapped_ignore", false) || !tile) co_return;
        engine::Task<void> handOver = self->TransitionToMetaGameViewManager(tile.get(), parent.get());
        co_await handOver;
    }, lifetime);
    hint->didTapLearnMoreButton.SubscribeAsync([self, tile, parent, answer](const EmptyMessage&) -> engine::Task<> {
        // The tile is not tested here because the instructions accept null and check it again
        // before starting a game.
        if (!answer("tapped_learn_more", true)) co_return;
        engine::Task<void> instructions =
            self->ShowTVInstructionDialog(tile.get(), parent.get(), MobileTVSetupOnboardingView::EntryPoint::TapTile);
        co_await instructions;
    }, lifetime);
    hint->didTapSuppressMessage.SubscribeAsync([self, tile, parent, answer](const EmptyMessage&) -> engine::Task<> {
        if (!answer("tapped_dont_show_again", true) || !tile) co_return;
        engine::Task<void> handOver = self->TransitionToMetaGameViewManager(tile.get(), parent.get());
        co_await handOver;
    }, lifetime);
    engine::Task<void> open = OpenView(hint, true);
    co_await open;
}

// The entry point decides the way out. From a tile the confirm button goes on to the game;
// otherwise the close button returns to the gallery. The settings screen passes a null tile, as it
// has no game to start.
engine::Task<void> PartyGameViewManager::ShowTVInstructionDialog(PartyMetaGameTile* tilePtr, MetaGameListView* parentPtr,
                                                                 MobileTVSetupOnboardingView::EntryPoint entryPoint) {
    engine::Ref<PartyMetaGameTile> tile(tilePtr);
    engine::Ref<MetaGameListView> parent(parentPtr);
    engine::CancellationToken lifetime = destroyCancellationToken();
    AnalyticsManager::shared().TrackTVOptimalSetupEducation(
        AnalyticsManager::TVOptimalSetupEducationShownAction(static_cast<int>(entryPoint)));
    SetGalleryInteraction(parent.get(), false);
    auto* instructions = Create<MobileTVSetupOnboardingView>(isIos ? iosInstructionsViewTemplate : androidInstructionsViewTemplate,
                                                             &gameObject());
    instructions->SetViewConfig(entryPoint);
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> viewRef(instructions);
    if (entryPoint == MobileTVSetupOnboardingView::EntryPoint::TapTile) {
        instructions->didTapConfirmButton.SubscribeAwait([self, viewRef, tile, parent](const EmptyMessage&) -> engine::Task<> {
            if (!self) co_return;
            AnalyticsManager::shared().TrackTVOptimalSetupEducation("start_tapped");
            if (viewRef) self->CloseView(viewRef.get(), true).Forget("PartyGameViewManager.CloseInstructions");
            SetGalleryInteraction(parent.get(), true);
            if (!tile) co_return;
            engine::Task<void> handOver = self->TransitionToMetaGameViewManager(tile.get(), parent.get());
            co_await handOver;
        }, lifetime);
    } else {
        instructions->didTapCloseButton.Subscribe([self, viewRef, parent](const EmptyMessage&) {
            if (!self) return;
            AnalyticsManager::shared().TrackTVOptimalSetupEducation("close_tapped");
            if (viewRef) self->CloseView(viewRef.get(), true).Forget("PartyGameViewManager.CloseInstructions");
            SetGalleryInteraction(parent.get(), true);
        }, lifetime);
    }
    engine::Task<void> open = OpenView(instructions, true);
    co_await open;
}

// Returns true once the prompt has opened, without waiting for the rating, and false if it is not
// due. It is due when it has not been shown and at least ten games are completed: 9 gives false,
// 10 opens it. The debug option skips both conditions. The gallery is locked after these tests, so
// a false result leaves it as it was.
engine::Task<bool> PartyGameViewManager::ShowAppRatingSurveyIfNeeded(MetaGameListView* parentPtr) {
    engine::Ref<MetaGameListView> parent(parentPtr);
    const DebugOptions* options = DebugOptions::Current();
    const bool forced = options && options->showRateUsOnStart();
    if (!forced) {
        const bool shown = LoadBool(kHasShownAppRatingSurvey);
        const int completed = SaveFileUtils::store().Load<int>(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, 0);
        if (shown || completed <= 9) co_return false;
    }
    SetGalleryInteraction(parent.get(), false);
    auto* view = Create<RateUsView>(rateUsView, &gameObject());
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> viewRef(view);
    if (view->rateUsPopUp) {
        // This is a plain lambda, not a coroutine: the references are copied into CloseRating, so
        // the returned task does not depend on the lambda's captures.
        view->rateUsPopUp->Initialize([self, viewRef, parent](int32_t rating) -> engine::Task<void> {
            return self ? self->CloseRating(viewRef, parent, rating) : Nothing();
        });
    }
    engine::LogInfo(kPresentingRating);
    AnalyticsManager::shared().TrackRateUsShowMain();
    engine::Task<void> open = OpenView(view, true);
    co_await open;
    co_return true;
}

engine::Task<void> PartyGameViewManager::CloseRating(engine::Ref<View> view, engine::Ref<MetaGameListView> parent, int32_t rating) {
    engine::Ref<PartyGameViewManager> self(this);
    // Saved before the close is awaited, so the prompt counts as shown even if the manager is
    // destroyed meanwhile. A rating of 0 counts as well.
    SaveBool(kHasShownAppRatingSurvey, true);
    if (view) {
        engine::Task<void> close = CloseView(view.get(), true);
        co_await close;
    }
    if (!self) co_return;
    // With a rating of 0 or an email already given, the player returns to the gallery. A rating of
    // 4 without an email leads to the email survey, which keeps the gallery locked until it ends.
    if (rating == 0 || LoadBool(kHasSubmittedUserEmail)) SetGalleryInteraction(parent.get(), true);
    else ShowPlaceholderTileSurvey(parent.get());
}

void PartyGameViewManager::OpenSettingsView(MetaGameListView* parent) {
    RunSettings(engine::Ref<MetaGameListView>(parent)).Forget("PartyGameViewManager.OpenSettingsView");
}

// Opens the settings with three ways out: back to the gallery, to the TV instructions, or to the
// language list. The last two wait for the settings to close before opening their screen, so the
// two are not stacked.
engine::Task<void> PartyGameViewManager::RunSettings(engine::Ref<MetaGameListView> parent) {
    engine::CancellationToken lifetime = destroyCancellationToken();
    auto* settings = Create<PartySettingsView>(settingsViewTemplate, &gameObject());
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> viewRef(settings);
    settings->onTapClose.Subscribe([self, viewRef, parent](const EmptyMessage&) {
        if (!self) return;
        SetGalleryInteraction(parent.get(), true);
        if (viewRef) self->CloseView(viewRef.get(), true).Forget("PartyGameViewManager.CloseSettings");
    }, lifetime);
    settings->onTapTVSetup.SubscribeAwait([self, viewRef, parent](const EmptyMessage&) -> engine::Task<> {
        if (!self) co_return;
        SetGalleryInteraction(parent.get(), true);
        if (viewRef) {
            engine::Task<void> close = self->CloseView(viewRef.get(), true);
            co_await close;
        }
        if (!self) co_return;
        engine::Task<void> instructions =
            self->ShowTVInstructionDialog(nullptr, parent.get(), MobileTVSetupOnboardingView::EntryPoint::Settings);
        co_await instructions;
    }, lifetime);
    // Unlike the other two handlers, this one does not unlock the gallery: the language list locks
    // it in any case and unlocks it when closed.
    settings->onTapLanguageSettings.SubscribeAwait([self, viewRef, parent](const EmptyMessage&) -> engine::Task<> {
        if (!self) co_return;
        if (viewRef) {
            engine::Task<void> close = self->CloseView(viewRef.get(), true);
            co_await close;
        }
        if (!self) co_return;
        engine::Task<void> language = self->ShowLanguageSelectionView(parent.get());
        co_await language;
    }, lifetime);
    // The lock comes after Create, so a template that throws leaves the gallery usable.
    SetGalleryInteraction(parent.get(), false);
    AnalyticsManager::shared().VisitSettingsScreen();
    engine::Task<void> open = OpenView(settings, true);
    co_await open;
}

engine::Task<void> PartyGameViewManager::ShowLanguageSelectionView(MetaGameListView* parentPtr) {
    engine::Ref<MetaGameListView> parent(parentPtr);
    // The list brings its own keyboard controller: the screen under it stops taking keys first
    // (opening the list would disable it a moment later, after the new controller is made).
    if (View* top = TopView()) {
        if (auto* keys = top->GetComponent<KeyboardController>()) keys->SetEnabled(false);
    }
    auto* language = Create<LanguageSelectionView>(languageSelectionViewTemplate, &gameObject());
    SetGalleryInteraction(parent.get(), false);
    engine::Ref<PartyGameViewManager> self(this);
    engine::Ref<View> viewRef(language);
    language->onTapClose.SubscribeAwait([self, viewRef, parent](const EmptyMessage&) -> engine::Task<> {
        if (!self) co_return;
        SetGalleryInteraction(parent.get(), true);
        if (viewRef) {
            engine::Task<void> close = self->CloseView(viewRef.get(), true);
            co_await close;
        }
    }, destroyCancellationToken());
    engine::Task<void> open = OpenView(language, true);
    co_await open;
}

// Locks the gallery while the debug panel is visible and then restores its earlier state instead
// of simply unlocking it. If a dialog had already locked it, false is stored and the gallery stays
// locked when the panel hides. A missing carousel is stored as false too, and before the gallery
// exists the call does nothing.
void PartyGameViewManager::OnDebugPanelVisibilityChanged(bool isVisible) {
    if (!metaGameListView) return;
    GallerySelectionManager* carousel = metaGameListView->galleryManager();
    if (isVisible) {
        lastGalleryState = carousel && carousel->IsGalleryColliderEnabled();
        metaGameListView->UpdateGalleryInteractionStatus(false);
    } else {
        metaGameListView->UpdateGalleryInteractionStatus(lastGalleryState);
    }
}

}  // namespace Fizzmoor::Common
