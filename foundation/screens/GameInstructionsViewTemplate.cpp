#include "foundation/screens/GameInstructionsViewTemplate.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/screens/GameInstructionsView.h"
#include "foundation/screens/ScreenTemplateKit.h"

#include <cstring>
#include <memory>

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

void GameInstructionsViewTemplateBuild(GameObject& root) {
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    auto& view = root.AddComponent<GameInstructionsView>();
    Kit::Fill(root, "Backdrop", Kit::kBackground);
    GameObject& background = Kit::Element(root, "Background", {1280.0f, 720.0f}, {0.0f, 0.0f});
    auto& backgroundImage = background.AddComponent<engine::ui::RawImage>();
    backgroundImage.SetColor({1.0f, 1.0f, 1.0f, 0.35f});
    backgroundImage.SetRaycastTarget(false);
    background.SetActive(false);  // shown once a game with a picture arrives
    view.backgroundImage = &backgroundImage;

    Kit::KeyLabel(root, "game_instructions_title", {900.0f, 70.0f}, {0.0f, 300.0f}, 52.0f);
    engine::Ref<GameInstructionsView> weak(&view);
    auto on = [weak](void (GameInstructionsView::*handler)()) {
        return [weak, handler] {
            if (GameInstructionsView* v = weak.get()) (v->*handler)();
        };
    };
    Kit::KeyButton(root, "Close", "", {64.0f, 64.0f}, {575.0f, 300.0f}, Kit::kQuietButton, "×")
        .onClick.Add(on(&GameInstructionsView::OnClosePressed));

    GameObject& panel = Kit::Element(root, "VideoPanel", {720.0f, 420.0f}, {0.0f, 40.0f});
    auto& frame = panel.AddComponent<engine::ui::ProceduralImage>();
    frame.SetColor(Kit::kPanel);
    frame.SetRadius(24.0f);
    GameObject& container = Kit::Element(panel, "Video", {672.0f, 378.0f}, {0.0f, 0.0f});
    auto& picture = container.AddComponent<engine::ui::RawImage>();
    picture.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    auto& player = container.AddComponent<engine::VideoPlayer>();
    player.SetLooping(true);
    player.SetMute(true);
    // Each new picture of the player goes into one texture that the raw image shows.
    auto texture = std::make_shared<engine::Texture>(1, 1);
    texture->Fill(engine::Color::Black());
    picture.SetTexture(engine::UiRenderer::TextureRefOf(texture));
    engine::Ref<engine::ui::RawImage> pictureRef(&picture);
    player.SetFrameHandler([texture, pictureRef](const engine::VideoFrame& videoFrame) {
        if (videoFrame.width <= 0 || videoFrame.height <= 0) return;
        if (texture->width() != videoFrame.width || texture->height() != videoFrame.height) {
            texture->Resize(videoFrame.width, videoFrame.height);
        }
        texture->SetPixels(videoFrame.rgba);
        if (pictureRef) pictureRef->SetTexture(engine::UiRenderer::TextureRefOf(texture));
    });
    view.mediaPlayer = &player;
    view.videoContainer = &container;

    GameObject& offline = Kit::Element(panel, "Offline", {640.0f, 200.0f}, {0.0f, 0.0f});
    Kit::KeyLabel(offline, "game_instructions_offline", {600.0f, 160.0f}, {0.0f, 0.0f}, 28.0f);
    offline.SetActive(false);
    view.offlineIndicator = &offline;

    view.leftArrowButton = &Kit::KeyButton(root, "Left", "", {72.0f, 72.0f}, {-430.0f, 40.0f}, Kit::kButton, "<");
    view.rightArrowButton = &Kit::KeyButton(root, "Right", "", {72.0f, 72.0f}, {430.0f, 40.0f}, Kit::kButton, ">");
    view.leftArrowButton->onClick.Add(on(&GameInstructionsView::OnLeftArrowPressed));
    view.rightArrowButton->onClick.Add(on(&GameInstructionsView::OnRightArrowPressed));
    view.leftArrowButton->gameObject().SetActive(false);
    view.rightArrowButton->gameObject().SetActive(false);

    view.descriptionLabel = &Kit::Label(root, "Description", {900.0f, 60.0f}, {0.0f, -210.0f}, 30.0f, UiTextAlignment::Center);
    engine::ui::Button& play =
        Kit::KeyButton(root, "Play", "game_instructions_button_play", {320.0f, 72.0f}, {0.0f, -290.0f}, Kit::kButton);
    play.onClick.Add(on(&GameInstructionsView::OnPlayPressed));
    view.playButtonImage = play.gameObject().GetComponent<engine::ui::ProceduralImage>();
}

}  // namespace

engine::Prefab GameInstructionsViewTemplate::Make() { return {"GameInstructionsView", [](GameObject& root) { GameInstructionsViewTemplateBuild(root); }}; }
