/*
 * Builds the showcase scene in code and registers it under its name. Build creates the event
 * system, a root with canvas and manager, and below it the view with its background, tile and two
 * buttons, filling in the references between them as it goes. When the manager starts, it puts the
 * view it was given on its stack, so that reference has to be set during the build.
 */
#include "tools/showcase/UIShowcaseViewMaanger.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/views/AlertDialogTemplate.h"

namespace Fizzmoor::Common {

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;

// The hero tile: a rounded button with its "Title" text.
void BuildHeroTile(GameObject& root) {
    auto& rect = engine::ui::RectTransform::Of(root);
    // The title's width of 340 leaves 10 free on either side of the tile's 360.
    rect.SetSizeDelta({360.0f, 220.0f});
    root.AddComponent<engine::ui::ProceduralImage>().SetColor({0.98f, 0.62f, 0.20f, 1.0f});
    root.AddComponent<engine::ui::Button>();
    Kit::Label(root, "Title", {340.0f, 80.0f}, {0.0f, 0.0f}, 40.0f, engine::ui::UiTextAlignment::Center).SetText("Hero Tile");
}

}  // namespace

void UIShowcaseViewMaanger::OnStarted() {
    if (UIShowcaseView* view = uiShowcaseVeiw.get()) viewStack.emplace_back(view);
}

void UIShowcaseViewMaanger::Build(engine::Scene& scene) {
    auto& events = scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    GameObject& root = scene.CreateGameObject("UIShowcaseViewMaanger");
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // A match of 1 scales by height alone: a screen 2160 high gives a factor of 2, whatever its
    // width.
    scaler.SetMatchWidthOrHeight(1.0f);
    auto& manager = root.AddComponent<UIShowcaseViewMaanger>();
    manager.eventSystem = &events;
    manager.alertDialogTemplate = AlertDialogTemplate::Make(false);
    manager.alertDialogTemplateWide = AlertDialogTemplate::Make(true);

    GameObject& viewObject = Kit::Element(root, "UIShowcaseView", {1920.0f, 1080.0f}, {0.0f, 0.0f});
    auto& viewRect = engine::ui::RectTransform::Of(viewObject);
    // Anchors on opposite corners with a zero size delta make the view follow the size of the
    // root, replacing the fixed size it was created with.
    viewRect.SetAnchorMin({0.0f, 0.0f});
    viewRect.SetAnchorMax({1.0f, 1.0f});
    viewRect.SetSizeDelta({0.0f, 0.0f});
    viewObject.AddComponent<engine::ui::Canvas>();
    viewObject.AddComponent<engine::ui::CanvasGroup>();
    Kit::Fill(viewObject, "Background", Kit::kBackground);
    auto& view = viewObject.AddComponent<UIShowcaseView>();
    // The visible tile and later copies come from the same builder, so a copy starts out looking
    // like the tile. The template must be set before the tile is made from it.
    view.heroActivityTileTemplate = engine::Prefab{"HeroActivityTile", &BuildHeroTile};
    GameObject& tile = engine::Instantiate(view.heroActivityTileTemplate, &viewObject);
    engine::ui::RectTransform::Of(tile).SetAnchoredPosition({-620.0f, 200.0f});
    view.heroActivityTile = &tile;
    manager.uiShowcaseVeiw = &view;

    engine::Ref<UIShowcaseView> weak(&view);
    // The two buttons are 80 high and 120 apart, which leaves a gap of 40.
    Kit::KeyButton(viewObject, "OpenAlertDialog", "", {360.0f, 80.0f}, {-620.0f, -120.0f}, Kit::kButton, "Alert Dialog")
        .onClick.Add([weak] {
            if (UIShowcaseView* v = weak.get()) v->OnTapOpenAlertDialog();
        });
    Kit::KeyButton(viewObject, "OpenInputPromptDialog", "", {360.0f, 80.0f}, {-620.0f, -240.0f}, Kit::kButton, "Input Prompt")
        .onClick.Add([weak] {
            if (UIShowcaseView* v = weak.get()) v->OnTapOpenInputPromptDialog();
        });
}

void UIShowcaseViewMaanger::Register() {
    // A repeated call changes nothing, as the scene is registered just once.
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &UIShowcaseViewMaanger::Build);
}

}  // namespace Fizzmoor::Common
