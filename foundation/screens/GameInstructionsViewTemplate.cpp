/*
 * Builds the object tree of the game instructions screen in code and connects it to a
 * GameInstructionsView. The build runs top down: screen root, backdrop, a fixed-size content box,
 * then the video panel, arrows, description and play button. Along the way it stores references in
 * the view's fields and registers click handlers that call back into the view. Video pictures take
 * a separate path, from the player's frame handler into one shared texture that the raw image
 * displays.
 */
#include "foundation/screens/GameInstructionsViewTemplate.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/screens/GameInstructionsView.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/ui/ScaleToFitParent.h"

#include <cstring>
#include <memory>

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

// Two players in front of a screen, arms up: shown where the video plays until it has a picture
// (and for a game without videos).
void Illustration(GameObject& panel) {
    // Has the size and centre of the Video element built later in the same panel, so an opaque
    // video picture covers it exactly.
    GameObject& picture = Kit::Element(panel, "Illustration", {600.0f, 338.0f}, {0.0f, 0.0f});
    // Every shape becomes a child of the picture, placed from its centre, and ignores taps. The
    // returned pointer lets the arms be rotated afterwards.
    auto shape = [&picture](const char* name, glm::vec2 size, glm::vec2 position, glm::vec4 colour, float radius) {
        auto& image = Kit::Element(picture, name, size, position).AddComponent<engine::ui::ProceduralImage>();
        image.SetColor(colour);
        image.SetRadius(radius);
        image.SetRaycastTarget(false);
        return &image;
    };
    shape("Screen", {270.0f, 160.0f}, {0.0f, 70.0f}, {0.10f, 0.09f, 0.22f, 1.0f}, 14.0f);
    // Smaller than the screen by 26 units each way, which leaves a 13 unit dark rim on every side.
    shape("Glow", {244.0f, 134.0f}, {0.0f, 70.0f}, {0.30f, 0.75f, 0.85f, 0.55f}, 10.0f);
    shape("Stand", {80.0f, 12.0f}, {0.0f, -20.0f}, {0.10f, 0.09f, 0.22f, 1.0f}, 7.0f);
    const glm::vec4 colours[2] = {{0.91f, 0.96f, 0.07f, 1.0f}, {0.85f, 0.07f, 0.96f, 1.0f}};
    for (int i = 0; i < 2; ++i) {
        // The two figures mirror each other around the centre, and each part is offset from this
        // x. The left figure's arms, for example, sit at -224 and -156.
        const float x = i == 0 ? -190.0f : 190.0f;
        const glm::vec4 c = colours[i];
        // A radius of half the side turns the 40 unit square into a circle.
        shape("Head", {40.0f, 40.0f}, {x, 10.0f}, c, 20.0f);
        shape("Body", {36.0f, 84.0f}, {x, -60.0f}, c, 16.0f);
        engine::ui::ProceduralImage* left = shape("LeftArm", {14.0f, 70.0f}, {x - 34.0f, -8.0f}, c, 7.0f);
        // The arms get opposite angles so that they lean in mirrored directions.
        left->gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
        engine::ui::ProceduralImage* right = shape("RightArm", {14.0f, 70.0f}, {x + 34.0f, -8.0f}, c, 7.0f);
        right->gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, -30.0f});
        shape("LeftLeg", {16.0f, 56.0f}, {x - 12.0f, -126.0f}, c, 8.0f);
        shape("RightLeg", {16.0f, 56.0f}, {x + 12.0f, -126.0f}, c, 8.0f);
    }
}

// Coordinates below are offsets from the parent's centre with y pointing up, so the title at y 310
// is near the top of the 720 unit high content.
void GameInstructionsViewTemplateBuild(GameObject& screen) {
    Kit::ScreenRoot(screen);
    // Added before the rest because the code below fills its fields and binds handlers to it.
    auto& view = screen.AddComponent<GameInstructionsView>();
    // The backdrop covers the whole screen (the loading screen is under it) and takes its taps.
    Kit::Fill(screen, "Backdrop", Kit::kBackground).SetRaycastTarget(true);
    // The content is laid out for 1280 x 720 and scaled to the canvas it is opened on.
    GameObject& root = Kit::Element(screen, "Content", {1280.0f, 720.0f}, {0.0f, 0.0f});
    root.AddComponent<ScaleToFitParent>();
    GameObject& background = Kit::Element(root, "Background", {1280.0f, 720.0f}, {0.0f, 0.0f});
    auto& backgroundImage = background.AddComponent<engine::ui::RawImage>();
    // At 35 percent opacity the game's picture is tinted by the backdrop behind it.
    backgroundImage.SetColor({1.0f, 1.0f, 1.0f, 0.35f});
    backgroundImage.SetRaycastTarget(false);
    background.SetActive(false);  // shown once a game with a picture arrives
    view.backgroundImage = &backgroundImage;

    Kit::KeyLabel(root, "game_instructions_title", {900.0f, 70.0f}, {0.0f, 310.0f}, 52.0f);
    // The click handlers hold this reference instead of a plain pointer, so a click that arrives
    // after the view is gone does nothing.
    engine::Ref<GameInstructionsView> weak(&view);
    // Turns a view method into a click callback, which keeps the null check in one place for every
    // button.
    auto on = [weak](void (GameInstructionsView::*handler)()) {
        return [weak, handler] {
            if (GameInstructionsView* v = weak.get()) (v->*handler)();
        };
    };
    // The empty key makes KeyButton show the literal sign instead of a string-table entry. The
    // right edge is at 575 + 32 = 607, which is 33 units inside the content's edge at 640.
    Kit::KeyButton(root, "Close", "", {64.0f, 64.0f}, {575.0f, 310.0f}, Kit::kQuietButton, "×")
        .onClick.Add(on(&GameInstructionsView::OnClosePressed));

    // Larger than the 600 x 338 video by 40 units each way, so a 20 unit frame shows around it.
    GameObject& panel = Kit::Element(root, "VideoPanel", {640.0f, 378.0f}, {0.0f, 70.0f});
    auto& frame = panel.AddComponent<engine::ui::ProceduralImage>();
    frame.SetColor(Kit::kPanel);
    frame.SetRadius(24.0f);
    Illustration(panel);
    GameObject& container = Kit::Element(panel, "Video", {600.0f, 338.0f}, {0.0f, 0.0f});
    auto& picture = container.AddComponent<engine::ui::RawImage>();
    picture.SetColor({1.0f, 1.0f, 1.0f, 0.0f});  // clear until the first picture: the illustration shows
    auto& player = container.AddComponent<engine::VideoPlayer>();
    player.SetLooping(true);
    player.SetMute(true);
    // Each new picture of the player goes into one texture that the raw image shows.
    auto texture = std::make_shared<engine::Texture>(1, 1);
    texture->Fill(engine::Color::Black());
    picture.SetTexture(engine::UiRenderer::TextureRefOf(texture));
    engine::Ref<engine::ui::RawImage> pictureRef(&picture);
    // The handler shares ownership of the texture, which keeps it alive as long as the player
    // holds the handler. The raw image is only referenced and may be gone when a picture arrives.
    player.SetFrameHandler([texture, pictureRef](const engine::VideoFrame& videoFrame) {
        // A frame without a size leaves the last picture in place and never reaches Resize.
        if (videoFrame.width <= 0 || videoFrame.height <= 0) return;
        // The texture starts at 1 x 1 and is resized only when the dimensions change, before the
        // pixels are copied in, so both sizes agree.
        if (texture->width() != videoFrame.width || texture->height() != videoFrame.height) {
            texture->Resize(videoFrame.width, videoFrame.height);
        }
        texture->SetPixels(videoFrame.rgba);
        if (!pictureRef) return;
        pictureRef->SetTexture(engine::UiRenderer::TextureRefOf(texture));
        // Full opacity hides the illustration from the first usable picture on.
        pictureRef->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    });
    view.mediaPlayer = &player;
    view.videoContainer = &container;

    GameObject& offline = Kit::Element(panel, "Offline", {600.0f, 200.0f}, {0.0f, 0.0f});
    Kit::KeyLabel(offline, "game_instructions_offline", {560.0f, 160.0f}, {0.0f, 0.0f}, 28.0f);
    // A child of the panel, not of the Video element, so it can be shown while the video container
    // is inactive.
    offline.SetActive(false);
    view.offlineIndicator = &offline;

    view.leftArrowButton = &Kit::KeyButton(root, "Left", "", {72.0f, 72.0f}, {-390.0f, 70.0f}, Kit::kButton, "<");
    view.rightArrowButton = &Kit::KeyButton(root, "Right", "", {72.0f, 72.0f}, {390.0f, 70.0f}, Kit::kButton, ">");
    view.leftArrowButton->onClick.Add(on(&GameInstructionsView::OnLeftArrowPressed));
    view.rightArrowButton->onClick.Add(on(&GameInstructionsView::OnRightArrowPressed));
    // Both arrows start hidden, so none shows before the view has videos to page through.
    view.leftArrowButton->gameObject().SetActive(false);
    view.rightArrowButton->gameObject().SetActive(false);

    view.descriptionLabel = &Kit::Label(root, "Description", {1000.0f, 110.0f}, {0.0f, -180.0f}, 26.0f, UiTextAlignment::Center);
    engine::ui::Button& play =
        Kit::KeyButton(root, "Play", "game_instructions_button_play", {320.0f, 72.0f}, {0.0f, -295.0f}, Kit::kButton);
    play.onClick.Add(on(&GameInstructionsView::OnPlayPressed));
    // KeyButton puts the rounded image on the button's own object, so the lookup needs no search
    // through children.
    view.playButtonImage = play.gameObject().GetComponent<engine::ui::ProceduralImage>();
}

}  // namespace

// The builder captures nothing, so every run creates its own view, player and texture.
engine::Prefab GameInstructionsViewTemplate::Make() { return {"GameInstructionsView", [](GameObject& root) { GameInstructionsViewTemplateBuild(root); }}; }
