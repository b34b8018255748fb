/*
 * Shows a game's instructions: background picture, videos, notes and paging arrows. A model set
 * through SetModel delivers the game, which refreshes the view and, when online, opens the video
 * of the current page. Paging runs through PlayVideo, which updates the arrows and the note before
 * it touches the player. Opening is asynchronous, so OpenVideo checks after its wait that the
 * player still exists and still has the same address. Play and close taps are only published to
 * the model.
 */
#include "foundation/screens/GameInstructionsView.h"

#include "engine/render/UiRenderer.h"
#include "engine/storage/AppPaths.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/AppLinks.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/logging/Logger.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <algorithm>
#include <filesystem>

namespace {

// Searching backwards from position 0 can match only at the start, so this is a prefix test. It is
// case-sensitive.
bool IsWebAddress(const std::string& entry) { return entry.rfind("https://", 0) == 0 || entry.rfind("http://", 0) == 0; }

}  // namespace

// The connection test is stored as a function, so reachability is asked at each update and not
// fixed when the view is built.
GameInstructionsView::GameInstructionsView()
    : videoBaseAddress(PlatformUtils::isChinaBuild ? AppLinks::instructionVideosBaseChina : AppLinks::instructionVideosBase),
      isConnected([] { return platform::IDeviceStatus::Current().reachability() != platform::NetworkReachability::NotReachable; }) {}

void GameInstructionsView::SetModel(std::shared_ptr<GameInstructionsViewModel> model) {
    // Dropping the old subscription first keeps the previous model from updating this view; a null
    // model then leaves the view unbound.
    modelSubscriptions_.Dispose();
    pModel = std::move(model);
    if (!pModel) return;
    engine::Subscription subscription =
        pModel->activityBase.Subscribe([this](const ActivityBase& game) { UpdateViewWithNewGameBase(game); });
    // The callback captures this, so the subscription must also end when the view is destroyed.
    subscription.AddTo(destroyCancellationToken());
    modelSubscriptions_.Add(subscription);
}

void GameInstructionsView::OnPlayPressed() {
    if (pModel) pModel->onTapPlay.Publish({});
}

void GameInstructionsView::OnClosePressed() {
    if (pModel) pModel->onTapClose.Publish({});
}

void GameInstructionsView::UpdateViewWithNewGameBase(const ActivityBase& game) {
    game_ = game;
    if (!game.thumbnail.empty()) {
        std::filesystem::path path = game.thumbnail;
        if (path.is_relative()) path = engine::AppPaths::StreamingAssetsPath() / path;
        const engine::ui::TextureRef texture = engine::UiRenderer::LoadTextureRef(path.string());
        if (engine::ui::RawImage* background = backgroundImage.get()) {
            background->SetTexture(texture);
            background->gameObject().SetActive(true);
        }
        // The height test prevents a division by zero when the texture has no size.
        if (engine::ui::AspectRatioFitter* fitter = backgroundImageAspectRatioFitter.get(); fitter && texture.height > 0) {
            fitter->SetAspectRatio(static_cast<float>(texture.width) / static_cast<float>(texture.height));
        }
    }
    videos = game.videos;
    videoNotes = game.GetVideoNotes();
    // Sets the first note here because PlayVideo, which otherwise sets it, is not called when
    // offline.
    if (engine::ui::Text* description = descriptionLabel.get()) description->SetText(videoNotes.empty() ? "" : videoNotes.front());
    // With no connection test set, the view counts as online.
    const bool online = !isConnected || isConnected();
    if (engine::GameObject* container = videoContainer.get()) container->SetActive(online);
    if (engine::GameObject* offline = offlineIndicator.get()) offline->SetActive(!online);
    if (online) PlayVideo(videoPlayerIndex);
    AnalyticsManager::shared().VisitGameInstructions(game);
}

std::string GameInstructionsView::ResolveVideoAddress(const std::string& entry) const {
    if (IsWebAddress(entry)) return entry;
    return videoBaseAddress + "/" + entry;
}

void GameInstructionsView::PlayVideo(int index) {
    UpdateLeftRightButtons(index);
    if (engine::ui::Text* description = descriptionLabel.get()) {
        description->SetText(index >= 0 && index < static_cast<int>(videoNotes.size()) ? videoNotes[static_cast<size_t>(index)] : "");
    }
    engine::VideoPlayer* player = mediaPlayer.get();
    if (!player || index < 0 || index >= static_cast<int>(videos.size())) return;
    const std::string address = ResolveVideoAddress(videos[static_cast<size_t>(index)]);
    // Asking for the address the player already has leaves it alone, so a repeated update doesn't
    // restart the video.
    if (player->url() == address) {
        Logger::Log("Video is playing, return.");
        return;
    }
    // The handler is added once per view, or each page change would add another. It holds only a
    // weak reference to the error text, so an error arriving after the view is gone is dropped.
    if (!errorHooked_) {
        errorHooked_ = true;
        std::weak_ptr<std::string> lastError = lastError_;
        player->errorReceived.Add([lastError](engine::VideoPlayer&, const std::string& message) {
            if (auto error = lastError.lock()) *error = message;
        });
    }
    Logger::Log("Open video at " + address);
    try {
        // The address has to be set before OpenVideo starts, since that compares it with the
        // player's address after waiting.
        player->SetUrl(address);
        OpenVideo(player, address, lastError_).Forget("GameInstructionsView.OpenVideo");
    } catch (const std::exception& error) {
        Logger::LogError(std::string("Failed load video: ") + error.what());
    }
}

// Takes its arguments by value and uses no members, so it can finish after the view is destroyed;
// the shared pointer keeps the error text alive.
engine::Task<void> GameInstructionsView::OpenVideo(engine::Ref<engine::VideoPlayer> player, std::string address,
                                                   std::shared_ptr<std::string> lastError) {
    // Clears the text so that a failure now can't be reported with the message of an earlier
    // video.
    lastError->clear();
    const bool opened = co_await player->PrepareAsync();
    engine::VideoPlayer* p = player.get();
    if (!p || p->url() != address) co_return;  // gone, or given another page meanwhile
    if (!opened) {
        Logger::LogError("Failed load video: " + (lastError->empty() ? "the video could not be opened" : *lastError));
        co_return;
    }
    p->Play();
}

void GameInstructionsView::UpdateLeftRightButtons(int index) {
    // The longer list sets the page count: with two videos and three notes there are three pages,
    // and the last changes the note but leaves the player as it is.
    const int count = static_cast<int>(std::max(videos.size(), videoNotes.size()));
    engine::ui::Button* right = rightArrowButton.get();
    engine::ui::Button* left = leftArrowButton.get();
    if (count > 1) {
        if (right) right->gameObject().SetActive(true);
        if (left) left->gameObject().SetActive(true);
    }
    // With three pages, page 0 disables the left arrow, page 1 enables both and page 2 disables
    // the right one.
    if (index == count - 1) {
        if (right) right->SetInteractable(false);
        if (left) left->SetInteractable(true);
    } else if (index == 0) {
        if (left) left->SetInteractable(false);
        if (right) right->SetInteractable(true);
    } else {
        if (left) left->SetInteractable(true);
        if (right) right->SetInteractable(true);
    }
}

void GameInstructionsView::OnRightArrowPressed() {
    videoPlayerIndex += 1;
    PlayVideo(videoPlayerIndex);
    AnalyticsManager::shared().DidTapInstructionsScreenRightArrow(game_);
}

void GameInstructionsView::OnLeftArrowPressed() {
    // Page 0 stays at page 0, where PlayVideo returns early if the player already has that video's
    // address.
    videoPlayerIndex = std::max(0, videoPlayerIndex - 1);
    PlayVideo(videoPlayerIndex);
    AnalyticsManager::shared().DidTapInstructionsScreenLeftArrow(game_);
}
