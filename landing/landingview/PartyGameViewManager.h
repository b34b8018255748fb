#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugManager.h"
#include "foundation/permissions/PermissionsManager.h"
#include "foundation/views/ViewManager.h"
#include "landing/gallery/MetaGameListView.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/screens/MobileTVSetupOnboardingView.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

namespace Fizzmoor::Common {

// The landing scene's view manager: opens the gallery of game tiles as its root screen, asks once
// for an app rating, and answers the gallery: a tile opens its details popup or goes to the
// hand-over, which asks for the camera when the game needs it and opens the tile's meta-game view
// manager on top of the landing. Also opens the settings, language, TV-setup hint and
// instructions, the rating prompt and the coming-soon tile's e-mail survey, and switches the
// landing's music with its own activation. Every screen it opens switches the gallery's touch
// input off while open. Main thread; the waits are routines on the frame loop.
class PartyGameViewManager : public ViewManager, public IDebugPanelVisibilityListener {
public:
    static constexpr const char* kHasShownTVOnboarding = "kHasShownTVOnboarding";
    static constexpr const char* kHasShownAppRatingSurvey = "kHasShownAppRatingSurvey";
    static constexpr const char* kHasSubmittedUserEmail = "kHasSubmittedUserEmail";
    static constexpr const char* kCameraDenied = "User did not grant camera permissions";
    static constexpr const char* kPresentingRating = "Presenting app rating survey";
    static constexpr const char* kLandingOpen = "PartyLanding: the gallery is open";

    engine::Prefab metaGameListViewTemplate;
    engine::Prefab settingsViewTemplate;
    engine::Prefab languageSelectionViewTemplate;
    engine::Prefab betaEmailSurveyTemplate;
    engine::Prefab betaEmailSurveySubmittedView;
    engine::Prefab rateUsView;
    engine::Prefab demoTVSetupInstructorViewTemplate;
    engine::Prefab iosInstructionsViewTemplate;
    engine::Prefab androidInstructionsViewTemplate;
    engine::Ref<SceneRecordingManager> metaGameRecordingManager;
    engine::Ref<MetaGameListView> metaGameListView;
    bool lastGalleryState = false;
    // Where the TV-setup hint is offered (mobile builds and the editor) and which instructions show.
    bool offersTVSetupHint = PlatformUtils::isMobile || PlatformUtils::isEditor;
    bool isIos = PlatformUtils::isIos;
    // The permission checks; none: the app's.
    PermissionsManager* permissions = nullptr;

    std::vector<TemplateField> TemplateFields() const override;
    void OnStarted() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

    void OpenMetaGameListView();
    void OpenSettingsView(MetaGameListView* parent);
    engine::Task<void> ShowLanguageSelectionView(MetaGameListView* parent);
    void OpenMetaGamePopupView(PartyMetaGameTile* tile, MetaGameListView* parent);
    engine::Task<void> TransitionToMetaGameViewManager(PartyMetaGameTile* tile, MetaGameListView* gameListView);
    void TransitionToPlaceholderTileSurvey(MetaGameListView* parent);
    void ShowPlaceholderTileThankYou(MetaGameListView* parent);
    void ShowPlaceholderTileSurvey(MetaGameListView* parent);
    void OnReturnFromSurvey(MetaGameListView* parent);
    bool ShouldShowTVOnboarding();
    engine::Task<void> ShowTVInstructorHintDialog(PartyMetaGameTile* tile, MetaGameListView* parent);
    engine::Task<void> ShowTVInstructionDialog(PartyMetaGameTile* tile, MetaGameListView* parent,
                                               MobileTVSetupOnboardingView::EntryPoint entryPoint);
    engine::Task<bool> ShowAppRatingSurveyIfNeeded(MetaGameListView* parent);
    void OnDebugPanelVisibilityChanged(bool isVisible) override;

private:
    engine::Task<void> RunOpening();
    engine::Task<void> RunTileTap(engine::Ref<PartyMetaGameTile> tile, engine::Ref<MetaGameListView> gallery);
    engine::Task<void> RunSettings(engine::Ref<MetaGameListView> parent);
    engine::Task<void> RunPopup(engine::Ref<PartyMetaGameTile> tile, engine::Ref<MetaGameListView> parent);
    engine::Task<void> RunThankYou(engine::Ref<MetaGameListView> parent);
    engine::Task<void> CloseRating(engine::Ref<View> view, engine::Ref<MetaGameListView> parent, int32_t rating);
    static void SetGalleryInteraction(MetaGameListView* gallery, bool on);
    static void SaveBool(const char* key, bool value);
    static bool LoadBool(const char* key);
};

}  // namespace Fizzmoor::Common
