/*
 * Builds the collection's screens in code, as prefabs whose functions add the objects, shapes and
 * components when they are instantiated. The prefabs nest: the manager holds the list screen as
 * its template, the list screen makes an entry for each game it is given, and an entry holds the
 * icon that its MiniGameButton puts into the icon container. Because the build functions run later
 * than the calls that return them, they capture the game by shared pointer and refer to components
 * through engine::Ref in tap handlers. Sizes and positions are in canvas units, with positions
 * taken from the parent's centre.
 */
#include "landing/collection/MiniGameCollectionArt.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "landing/collection/MiniGameButton.h"
#include "landing/collection/MiniGameCollectionViewManager.h"
#include "landing/collection/MiniGameIcon.h"
#include "landing/collection/PartyMiniGameSelectionView.h"
#include "landing/gallery/GameEmblem.h"
#include "landing/gallery/GameEmblemArt.h"
#include "landing/landingview/LandingArt.h"

#include <vector>

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using Art = LandingArt;

constexpr glm::vec2 kEntrySize{1500.0f, MiniGameCollectionArt::kEntryHeight};
// Entries of 1500 leave 40 units free on each side of the 1580 wide viewport.
constexpr glm::vec2 kViewportSize{1580.0f, 720.0f};
constexpr glm::vec2 kSheetSize{1840.0f, 1040.0f};
constexpr float kIconSize = 136.0f;
constexpr glm::vec4 kSheet{0.20f, 0.15f, 0.40f, 1.0f};

}  // namespace

void MiniGameCollectionArt::DrawEmblem(GameObject& parent, const ActivityBase& game, float size) {
    // Draw returns false for a game without a drawn emblem, and the initials take its place. Their
    // font follows the size: the icon passes 136 * 0.8 = 108.8, which gives about 45.7.
    if (GameEmblemArt::Draw(parent, game.id, size, GameEmblem::ColourOf(game.id))) return;
    Art::Label(parent, "Initials", {size, size * 0.6f}, {0.0f, 0.0f}, size * 0.42f, Art::kWhite)
        .SetText(GameEmblem::GlyphOf(game.name()));
}

engine::Prefab MiniGameCollectionArt::Icon(const ActivityBase& game) {
    // The build function runs after this call has returned, when the referenced game may be gone,
    // so it keeps its own copy.
    auto copy = std::make_shared<ActivityBase>(game);
    return {"MiniGameIcon-" + GameIdMethods::Name(game.id), [copy](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta({kIconSize, kIconSize});
                auto& icon = root.AddComponent<MiniGameIcon>();
                GameObject& body = Art::Element(root, "Body", {kIconSize, kIconSize}, {0.0f, 0.0f});
                const glm::vec4 colour = GameEmblem::ColourOf(copy->id);
                Art::Panel(body, "Tile", {kIconSize, kIconSize}, {0.0f, 0.0f}, colour, 34.0f);
                // A lighter rim so that the tile reads on the white card and on the dark sheet.
                Art::Panel(body, "Rim", {kIconSize - 12.0f, kIconSize - 12.0f}, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.35f}, 28.0f)
                    .SetBorderWidth(4.0f);
                DrawEmblem(body, *copy, kIconSize * 0.8f);
                icon.body = &body;
                // The badge sits on the tile's upper right corner: centred at 58 it reaches 58 +
                // 46 = 104 across and 58 + 22 = 80 up, while the tile ends at 68. It hangs on the
                // root, beside the body and not inside it.
                GameObject& badge = Art::Element(root, "New", {92.0f, 44.0f}, {58.0f, 58.0f});
                Art::Panel(badge, "Band", {92.0f, 44.0f}, {0.0f, 0.0f}, {0.95f, 0.25f, 0.35f, 1.0f}, 22.0f);
                Art::KeyLabel(badge, "minigame_new_badge", {88.0f, 40.0f}, {0.0f, 0.0f}, 26.0f, Art::kWhite);
                // Hidden from the start; MiniGameButton shows it through newModeIcon once the
                // played-games table calls for it.
                badge.SetActive(false);
                icon.newModeIcon = &badge;
            }};
}

// A null game still gives a card, in the quiet colour and with the name "none". Its icon template
// stays unset, which makes MiniGameButton::OnCreated return early, and its title is not filled.
engine::Prefab MiniGameCollectionArt::Entry(const std::shared_ptr<ActivityBase>& game) {
    return {"MiniGameButton-" + (game ? GameIdMethods::Name(game->id) : std::string("none")), [game](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta(kEntrySize);
                const glm::vec4 colour = game ? GameEmblem::ColourOf(game->id) : Art::kQuiet;
                auto& card = Art::Panel(root, "Card", kEntrySize, {0.0f, 0.0f}, Art::kCard, 40.0f);
                // The card receives the pointer for the whole entry, so a tap counts anywhere on
                // it.
                card.SetRaycastTarget(true);
                // A band of the game's colour along the left edge.
                Art::Panel(root, "Band", {24.0f, kEntrySize.y - 40.0f}, {-kEntrySize.x * 0.5f + 30.0f, 0.0f}, colour, 12.0f);
                auto& entry = root.AddComponent<MiniGameButton>();
                entry.game = game;
                // Across the card, measured from its centre, the icon covers -668 to -532, the
                // title -500 to 320 and the start pill 460 to 700, with the card ending at 750.
                // Widening one of them has to respect these gaps.
                GameObject& iconContainer = Art::Element(root, "Icon", {kIconSize, kIconSize}, {-kEntrySize.x * 0.5f + 150.0f, 0.0f});
                entry.iconContainer = &iconContainer;
                if (game) entry.iconTemplate = Icon(*game);
                auto& title = Art::Label(root, "Title", {820.0f, 90.0f}, {-90.0f, 0.0f}, 56.0f, Art::kInk);
                title.SetAlignment(engine::ui::UiTextAlignment::Left);
                entry.titleLabel = &title;
                GameObject& play = Art::Element(root, "Play", {240.0f, 84.0f}, {kEntrySize.x * 0.5f - 170.0f, 0.0f});
                Art::Panel(play, "Pill", {240.0f, 84.0f}, {0.0f, 0.0f}, colour, 42.0f);
                Art::KeyLabel(play, "button_start", {230.0f, 80.0f}, {0.0f, 0.0f}, 38.0f, Art::kWhite);
                // The button belongs to the root, not to the start pill, which is only drawn and
                // has no handler of its own.
                auto& button = root.AddComponent<engine::ui::Button>();
                button.SetTargetGraphic(&card);
                engine::ui::ColorBlock colours;
                colours.normalColor = Art::kCard;
                colours.highlightedColor = {0.98f, 0.96f, 1.0f, 1.0f};
                colours.pressedColor = {1.0f, 0.86f, 0.55f, 1.0f};
                colours.selectedColor = {1.0f, 0.93f, 0.70f, 1.0f};
                button.SetColors(colours);
                engine::ui::Navigation none;
                // Mode None keeps the entry out of the directional navigation between controls.
                none.mode = engine::ui::Navigation::Mode::None;
                button.SetNavigation(none);
                engine::Ref<MiniGameButton> entryRef(&entry);
                button.onClick.Add([entryRef] {
                    if (entryRef) entryRef->DidTapGame();
                });
            }};
}

engine::Prefab MiniGameCollectionArt::SelectionView() {
    return {"PartyMiniGameSelectionView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                root.AddComponent<KeyboardController>();
                auto& view = root.AddComponent<PartyMiniGameSelectionView>();
                GameObject& sheet = Art::Element(root, "Sheet", kSheetSize, {0.0f, 0.0f});
                Art::Panel(sheet, "Card", kSheetSize, {0.0f, 0.0f}, kSheet, 48.0f).SetRaycastTarget(true);
                Art::KeyLabel(sheet, "minigame_list_title", {900.0f, 96.0f}, {0.0f, 430.0f}, 72.0f, Art::kWhite);
                Art::KeyLabel(sheet, "minigame_collection_subtitle", {1200.0f, 56.0f}, {0.0f, 356.0f}, 34.0f,
                              {1.0f, 1.0f, 1.0f, 0.8f});
                engine::Ref<PartyMiniGameSelectionView> viewRef(&view);
                // The button covers -860 to -620, inside the sheet's left edge at -920 and clear
                // of the title, which begins at -450.
                view.backButton = &Art::Button(sheet, "Back", "button_back", {240.0f, 84.0f}, {-740.0f, 430.0f}, Art::kQuiet,
                                               Art::kWhite, [viewRef] {
                                                   if (viewRef) viewRef->TapCloseButton();
                                               });

                // Centred at -110 with a height of 720, the viewport runs from 250 down to -470.
                // That leaves 78 units below the subtitle and 50 above the sheet's lower edge.
                GameObject& viewport = Art::Element(sheet, "Viewport", kViewportSize, {0.0f, -110.0f});
                viewport.AddComponent<engine::ui::RectMask2D>();
                auto& hitArea = viewport.AddComponent<engine::ui::ProceduralImage>();
                // Alpha 0 keeps the graphic invisible, yet it is there to be hit by the pointer.
                hitArea.SetColor({1.0f, 1.0f, 1.0f, 0.0f});
                hitArea.SetRaycastTarget(true);  // drags between the entries still scroll
                GameObject& content = GameObject::Create("Content", &viewport);
                RectTransform& contentRect = RectTransform::Of(content);
                // Anchors and pivot at the top middle make the content grow downwards from the
                // viewport's upper edge, so the first entry stays at the top however many follow.
                contentRect.SetAnchorMin({0.5f, 1.0f});
                contentRect.SetAnchorMax({0.5f, 1.0f});
                contentRect.SetPivot({0.5f, 1.0f});
                contentRect.SetSizeDelta({kViewportSize.x, 0.0f});
                auto& column = content.AddComponent<engine::ui::VerticalLayoutGroup>();
                column.SetSpacing(kEntrySpacing);
                column.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
                // The column only places its children. With control and expansion off, the entries
                // keep the size they set themselves.
                column.SetChildControlWidth(false);
                column.SetChildControlHeight(false);
                column.SetChildForceExpandWidth(false);
                column.SetChildForceExpandHeight(false);
                column.SetPadding({0.0f, 0.0f, 12.0f, 12.0f});
                // The height starts at 0 and is taken from the column. Three entries need 3 * 170
                // + 2 * 24 = 558 and fit into 720; four need 752 even without the padding, so the
                // list scrolls.
                content.AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(engine::ui::ContentSizeFitter::FitMode::PreferredSize);
                auto& scroll = viewport.AddComponent<engine::ui::ScrollRect>();
                scroll.SetContent(&contentRect);
                scroll.SetViewport(&RectTransform::Of(viewport));
                scroll.SetHorizontal(false);
                scroll.SetVertical(true);
                view.scrollRect = &scroll;
                view.scrollContentRect = &contentRect;
                view.miniGameButtonTemplate = [](const std::shared_ptr<ActivityBase>& game) { return Entry(game); };
            }};
}

engine::Prefab MiniGameCollectionArt::Manager() {
    return {"MiniGameCollectionViewManager", [](GameObject& root) {
                Art::Stretch(root);
                // Canvases with a lower sorting order are drawn beneath this one.
                root.AddComponent<engine::ui::Canvas>().SetSortingOrder(10);
                auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
                scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
                scaler.SetReferenceResolution({1920.0f, 1080.0f});
                // A match of 1 scales by height alone: a screen 1440 high gives 1440 / 1080 =
                // 1.33, whatever its width.
                scaler.SetMatchWidthOrHeight(1.0f);
                auto& manager = root.AddComponent<MiniGameCollectionViewManager>();
                manager.miniGameSelectionView = SelectionView();
                manager.alertDialogTemplate = AlertDialogTemplate::Make(false);
                manager.alertDialogTemplateWide = AlertDialogTemplate::Make(true);
            }};
}

}  // namespace Fizzmoor::Common
