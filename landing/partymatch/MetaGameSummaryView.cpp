/*
 * Switches one screen between a round summary and the match's winner display. OnStarted fills the
 * titles and sets the round state; TransitionToWinnerView changes to the winner state and has to
 * run after OnStarted, which would otherwise hide the winner container again. The landing music is
 * paused on that change and resumed when the view is destroyed. A saved flag links the hint
 * methods: TryShowCollageTutorial reads it, and HideCollageTutorial sets it once the video button
 * has been tapped.
 */
#include "landing/partymatch/MetaGameSummaryView.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/storage/SaveFileUtils.h"
#include "landing/gallery/BGMManager.h"
#include "media/export/MetaGameVideoLoader.h"

namespace Fizzmoor::Common {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.get()) target->SetActive(shown);
}

// The landing's background music, when the landing holds one.
engine::AudioSource* LandingMusic() {
    BGMManager* music = BGMManager::Instance();
    return music ? music->audioSource.get() : nullptr;
}

// The match tiles' own titles, in the selected language; other games by their name.
std::string MetaGameTitle(const ActivityBase& game) {
    // FirstToFive gives tile_title_quickmatch and QuickDemo gives tile_title_demo; with another id
    // the key stays null and the string table is skipped.
    const char* key = game.id == GameId::FirstToFive ? "tile_title_quickmatch" : game.id == GameId::QuickDemo ? "tile_title_demo" : nullptr;
    if (!key) return game.name();
    return LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key}.GetLocalizedString();
}

bool FtuxShown() { return SaveFileUtils::store().Load<bool>(MetaGameSummaryView::kVideoExportFtuxKey, false); }

}  // namespace

void MetaGameSummaryView::OnStarted() {
    // Both subscriptions are tied to this token, which ends with the component, so the lambdas do
    // not run with a dangling this.
    const engine::CancellationToken lifetime = destroyCancellationToken();
    onViewHidden.Subscribe(
        [this](const EmptyMessage&) {
            if (MetaGameVideoLoader* loader = videoLoader.get()) loader->gameObject().SetActive(false);
        },
        lifetime);
    onViewVisible.Subscribe(
        [this](const EmptyMessage&) {
            if (MetaGameVideoLoader* loader = videoLoader.get()) loader->gameObject().SetActive(true);
        },
        lifetime);
    if (engine::ui::Text* label = gameTitleLabel.get()) label->SetText(miniGame ? miniGame->name() : std::string());
    if (engine::ui::Text* label = metaGameTitleLabel.get()) label->SetText(metaGame ? MetaGameTitle(*metaGame) : std::string());
    Show(collageButton, false);
    Show(scoreContainer, true);
    Show(winnerContainer, false);
    TryShowCollageTutorial();
}

void MetaGameSummaryView::OnDestroyed() {
    View::OnDestroyed();
    // Called whether or not the winner screen came up; no flag here records that the music was
    // paused.
    if (engine::AudioSource* music = LandingMusic()) music->UnPause();
}

void MetaGameSummaryView::ShowSessionThumbnailCollages() {
    onTapShowCollage.Publish(EmptyMessage{});
    HideCollageTutorial();
}

void MetaGameSummaryView::TryShowCollageTutorial() {
    if (FtuxShown() || GlobalConfig::instance().hideAllOnboardingPrompts) return;
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::current()) events->SetSelectedGameObject(nullptr);
    if (engine::FeedbackPlayer* hint = feedbackShowCollageFtux.get()) hint->gameObject().SetActive(true);
}

void MetaGameSummaryView::HideCollageTutorial() {
    // Once the flag is saved, later taps return here, so the feedback and the write to storage are
    // not repeated.
    if (FtuxShown()) return;
    if (engine::FeedbackPlayer* hint = feedbackShowCollageFtux.get()) {
        hint->StopFeedbacks();
        hint->PlayFeedbacks();
        hint->gameObject().SetActive(false);
    }
    SaveFileUtils::store().Save(kVideoExportFtuxKey, true);
}

void MetaGameSummaryView::TransitionToWinnerView(WinnerType winnerType) {
    showsWinner_ = true;
    if (engine::AudioSource* music = LandingMusic()) music->Pause();
    Show(scoreContainer, false);
    Show(winnerContainer, true);
    Show(collageButton, !GlobalConfig::instance().hideVideoCollage);
    // A name is hidden only when the other player won. For Tie both tests are true and both names
    // show; for PlayerOne only the first is true.
    Show(playerOneNameLabel, winnerType != WinnerType::PlayerTwo);
    Show(playerTwoNameLabel, winnerType != WinnerType::PlayerOne);
    Show(tieWinnerBoard, winnerType == WinnerType::Tie);
    Show(playerOneWinnerBoard, winnerType == WinnerType::PlayerOne);
    Show(playerTwoWinnerBoard, winnerType == WinnerType::PlayerTwo);
}

}  // namespace Fizzmoor::Common
