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
#include "landing/landingview/LandingArt.h"

#include <vector>

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using Art = LandingArt;

constexpr glm::vec2 kEntrySize{1500.0f, MiniGameCollectionArt::kEntryHeight};
constexpr glm::vec2 kViewportSize{1580.0f, 720.0f};
constexpr glm::vec2 kSheetSize{1840.0f, 1040.0f};
constexpr float kIconSize = 136.0f;
constexpr glm::vec4 kSheet{0.20f, 0.15f, 0.40f, 1.0f};

// One piece of an emblem in a 100 x 100 box centred on the emblem: white, dark or accent.
enum class Tone { Light, Dark, Accent };
struct Shape {
    glm::vec2 size;
    glm::vec2 position;
    float rotation = 0.0f;  // degrees, counter-clockwise
    Tone tone = Tone::Light;
    float radius = 0.0f;
};
struct Emblem {
    float rotation = 0.0f;  // of the whole picture
    std::vector<Shape> shapes;
};

// What each game is about, in a few shapes.
const Emblem* EmblemOf(GameId id) {
    static const Emblem iceBlocks{0.0f,
                                  {{{44, 44}, {-16, -18}, 0, Tone::Light, 8},
                                   {{40, 40}, {22, -20}, 8, Tone::Light, 8},
                                   {{4, 26}, {-14, -16}, 30, Tone::Dark, 2},
                                   {{10, 50}, {20, 22}, -40, Tone::Dark, 5},
                                   {{38, 10}, {34, 38}, -40, Tone::Accent, 5}}};
    static const Emblem eggAndBasket{0.0f,
                                     {{{40, 54}, {0, 16}, 0, Tone::Light, 20},
                                      {{76, 26}, {0, -28}, 0, Tone::Dark, 10},
                                      {{76, 6}, {0, -18}, 0, Tone::Accent, 3}}};
    static const Emblem nestAndJunk{0.0f,
                                    {{{18, 24}, {-12, -12}, 0, Tone::Light, 9},
                                     {{18, 24}, {10, -12}, 0, Tone::Light, 9},
                                     {{80, 26}, {0, -26}, 0, Tone::Dark, 13},
                                     {{22, 22}, {26, 28}, 20, Tone::Accent, 4},
                                     {{18, 5}, {-2, 36}, 0, Tone::Light, 2},
                                     {{12, 5}, {2, 24}, 0, Tone::Light, 2}}};
    static const Emblem fish{10.0f,
                             {{{64, 36}, {6, 0}, 0, Tone::Light, 18},
                              {{26, 26}, {-30, 0}, 45, Tone::Light, 4},
                              {{9, 9}, {24, 5}, 0, Tone::Dark, 4},
                              {{12, 4}, {28, -8}, 0, Tone::Dark, 2}}};
    static const Emblem hammerAndNail{0.0f,
                                      {{{12, 62}, {-10, 4}, -35, Tone::Light, 6},
                                       {{58, 22}, {8, 28}, -35, Tone::Light, 6},
                                       {{8, 30}, {30, -30}, 0, Tone::Dark, 3},
                                       {{26, 7}, {30, -14}, 0, Tone::Dark, 3}}};
    static const Emblem rocket{-30.0f,
                               {{{30, 64}, {0, 8}, 0, Tone::Light, 15},
                                {{14, 14}, {0, 18}, 0, Tone::Dark, 7},
                                {{14, 22}, {-18, -16}, 0, Tone::Light, 4},
                                {{14, 22}, {18, -16}, 0, Tone::Light, 4},
                                {{16, 22}, {0, -34}, 0, Tone::Accent, 8}}};
    static const Emblem shaker{0.0f,
                               {{{24, 24}, {0, 28}, 0, Tone::Light, 12},
                                {{32, 42}, {0, -6}, 0, Tone::Light, 15},
                                {{6, 26}, {-30, -2}, 15, Tone::Accent, 3},
                                {{6, 18}, {-41, 0}, 15, Tone::Accent, 3},
                                {{6, 26}, {30, -2}, -15, Tone::Accent, 3},
                                {{6, 18}, {41, 0}, -15, Tone::Accent, 3}}};
    switch (id) {
        case GameId::RezOzovida: return &iceBlocks;
        case GameId::EggDrop: return &eggAndBasket;
        case GameId::VadoZedo: return &nestAndJunk;
        case GameId::DeroRuri: return &fish;
        case GameId::NailedIt: return &hammerAndNail;
        case GameId::RocketWrangler: return &rocket;
        case GameId::ShakeItOff: return &shaker;
        default: return nullptr;
    }
}

glm::vec4 ToneColour(Tone tone, glm::vec4 game) {
    switch (tone) {
        case Tone::Light: return Art::kWhite;
        case Tone::Dark: return {game.r * 0.45f, game.g * 0.45f, game.b * 0.45f, 1.0f};
        case Tone::Accent: return Art::kAccent;
    }
    return Art::kWhite;
}

void Rotate(GameObject& object, float degrees) {
    if (degrees != 0.0f) object.transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

}  // namespace

void MiniGameCollectionArt::DrawEmblem(GameObject& parent, const ActivityBase& game, float size) {
    const glm::vec4 colour = GameEmblem::ColourOf(game.id);
    const Emblem* emblem = EmblemOf(game.id);
    if (!emblem) {
        Art::Label(parent, "Initials", {size, size * 0.6f}, {0.0f, 0.0f}, size * 0.42f, Art::kWhite)
            .SetText(GameEmblem::GlyphOf(game.name()));
        return;
    }
    const float unit = size / 100.0f;
    GameObject& picture = Art::Element(parent, "Emblem", {size, size}, {0.0f, 0.0f});
    Rotate(picture, emblem->rotation);
    for (const Shape& shape : emblem->shapes) {
        auto& image = Art::Panel(picture, "Shape", shape.size * unit, shape.position * unit, ToneColour(shape.tone, colour),
                                 shape.radius * unit);
        Rotate(image.gameObject(), shape.rotation);
    }
}

engine::Prefab MiniGameCollectionArt::Icon(const ActivityBase& game) {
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
                GameObject& badge = Art::Element(root, "New", {92.0f, 44.0f}, {58.0f, 58.0f});
                Art::Panel(badge, "Band", {92.0f, 44.0f}, {0.0f, 0.0f}, {0.95f, 0.25f, 0.35f, 1.0f}, 22.0f);
                Art::KeyLabel(badge, "minigame_new_badge", {88.0f, 40.0f}, {0.0f, 0.0f}, 26.0f, Art::kWhite);
                badge.SetActive(false);
                icon.newModeIcon = &badge;
            }};
}

engine::Prefab MiniGameCollectionArt::Entry(const std::shared_ptr<ActivityBase>& game) {
    return {"MiniGameButton-" + (game ? GameIdMethods::Name(game->id) : std::string("none")), [game](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta(kEntrySize);
                const glm::vec4 colour = game ? GameEmblem::ColourOf(game->id) : Art::kQuiet;
                auto& card = Art::Panel(root, "Card", kEntrySize, {0.0f, 0.0f}, Art::kCard, 40.0f);
                card.SetRaycastTarget(true);
                // A band of the game's colour along the left edge.
                Art::Panel(root, "Band", {24.0f, kEntrySize.y - 40.0f}, {-kEntrySize.x * 0.5f + 30.0f, 0.0f}, colour, 12.0f);
                auto& entry = root.AddComponent<MiniGameButton>();
                entry.game = game;
                GameObject& iconContainer = Art::Element(root, "Icon", {kIconSize, kIconSize}, {-kEntrySize.x * 0.5f + 150.0f, 0.0f});
                entry.iconContainer = &iconContainer;
                if (game) entry.iconTemplate = Icon(*game);
                auto& title = Art::Label(root, "Title", {820.0f, 90.0f}, {-90.0f, 0.0f}, 56.0f, Art::kInk);
                title.SetAlignment(engine::ui::UiTextAlignment::Left);
                entry.titleLabel = &title;
                GameObject& play = Art::Element(root, "Play", {240.0f, 84.0f}, {kEntrySize.x * 0.5f - 170.0f, 0.0f});
                Art::Panel(play, "Pill", {240.0f, 84.0f}, {0.0f, 0.0f}, colour, 42.0f);
                Art::KeyLabel(play, "button_start", {230.0f, 80.0f}, {0.0f, 0.0f}, 38.0f, Art::kWhite);
                auto& button = root.AddComponent<engine::ui::Button>();
                button.SetTargetGraphic(&card);
                engine::ui::ColorBlock colours;
                colours.normalColor = Art::kCard;
                colours.highlightedColor = {0.98f, 0.96f, 1.0f, 1.0f};
                colours.pressedColor = {1.0f, 0.86f, 0.55f, 1.0f};
                colours.selectedColor = {1.0f, 0.93f, 0.70f, 1.0f};
                button.SetColors(colours);
                engine::ui::Navigation none;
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
                view.backButton = &Art::Button(sheet, "Back", "button_back", {240.0f, 84.0f}, {-740.0f, 430.0f}, Art::kQuiet,
                                               Art::kWhite, [viewRef] {
                                                   if (viewRef) viewRef->TapCloseButton();
                                               });

                GameObject& viewport = Art::Element(sheet, "Viewport", kViewportSize, {0.0f, -110.0f});
                viewport.AddComponent<engine::ui::RectMask2D>();
                auto& hitArea = viewport.AddComponent<engine::ui::ProceduralImage>();
                hitArea.SetColor({1.0f, 1.0f, 1.0f, 0.0f});
                hitArea.SetRaycastTarget(true);  // drags between the entries still scroll
                GameObject& content = GameObject::Create("Content", &viewport);
                RectTransform& contentRect = RectTransform::Of(content);
                contentRect.SetAnchorMin({0.5f, 1.0f});
                contentRect.SetAnchorMax({0.5f, 1.0f});
                contentRect.SetPivot({0.5f, 1.0f});
                contentRect.SetSizeDelta({kViewportSize.x, 0.0f});
                auto& column = content.AddComponent<engine::ui::VerticalLayoutGroup>();
                column.SetSpacing(kEntrySpacing);
                column.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
                column.SetChildControlWidth(false);
                column.SetChildControlHeight(false);
                column.SetChildForceExpandWidth(false);
                column.SetChildForceExpandHeight(false);
                column.SetPadding({0.0f, 0.0f, 12.0f, 12.0f});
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
                root.AddComponent<engine::ui::Canvas>().SetSortingOrder(10);
                auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
                scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
                scaler.SetReferenceResolution({1920.0f, 1080.0f});
                scaler.SetMatchWidthOrHeight(1.0f);
                auto& manager = root.AddComponent<MiniGameCollectionViewManager>();
                manager.miniGameSelectionView = SelectionView();
                manager.alertDialogTemplate = AlertDialogTemplate::Make(false);
                manager.alertDialogTemplateWide = AlertDialogTemplate::Make(true);
            }};
}

}  // namespace Fizzmoor::Common
