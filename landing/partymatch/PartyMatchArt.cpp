/*
 * Builds the party match's screens, camera rig and game icons in code, as prefabs whose lambdas
 * create the objects when the prefab is instantiated. Manager ties them together by storing the
 * other prefabs as templates on FirstToFiveViewManager. A screen's builder adds the behaviour
 * component, lays out the visible parts and gives the behaviour pointers to the objects it drives.
 * Builders run after the function that returned them has ended, so what they need from it is
 * captured by value or shared pointer. Positions are canvas units from the parent's centre, on a
 * 1920 by 1080 layout.
 */
#include "landing/partymatch/PartyMatchArt.h"

#include "bodytracking/detection/DetectionInputSetup.h"
#include "buildingblocks/behaviours/AnimatorController.h"
#include "buildingblocks/costumes/CostumeArt.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/MockCameraFeed.h"
#include "landing/costumesetup/CostumeCollection.h"
#include "landing/costumesetup/CostumePairContainer.h"
#include "landing/costumesetup/CostumeSetupPlayerContainer.h"
#include "landing/costumesetup/CostumeSetupView.h"
#include "landing/costumesetup/SetupHintController.h"
#include "landing/gallery/GameEmblem.h"
#include "landing/landingview/LandingArt.h"
#include "landing/screens/SetupTipsView.h"
#include "landing/partymatch/FirstTimeSetupInstructionView.h"
#include "landing/partymatch/FirstToFiveRootView.h"
#include "landing/partymatch/FirstToFiveViewManager.h"
#include "landing/partymatch/GameBox.h"
#include "landing/partymatch/GameBoxHandHit.h"
#include "landing/partymatch/GameBoxesBehaviour.h"
#include "landing/partymatch/GameSelectionIcon.h"
#include "landing/partymatch/MetaGameSummaryView.h"
#include "landing/partymatch/PlayerScore.h"
#include "landing/partymatch/SafetyWarningInstructionView.h"
#include "landing/partymatch/SilhouettePainter.h"
#include "media/export/MetaGameVideoLoader.h"
#include "media/export/VideoExportViewTemplate.h"
#include "engine/video/VideoPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/FeedbackPlayer.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
#include "landing/partymatch/BoxShuffle.h"
#include "landing/partymatch/SetObjectActiveFeedback.h"
#include "landing/partymatch/WinnerBoardTexts.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

namespace {

using engine::GameObject;
using Art = LandingArt;

// The two player colours recur on the silhouette labels, the placement picture, the score cards,
// the winner boards and the winner names, so a change here keeps them matched.
constexpr glm::vec4 kPlayerOne{0.91f, 0.96f, 0.07f, 1.0f};
constexpr glm::vec4 kPlayerTwo{0.85f, 0.07f, 0.96f, 1.0f};
constexpr glm::vec4 kBox{0.98f, 0.62f, 0.22f, 1.0f};
constexpr glm::vec4 kBoxLid{0.85f, 0.38f, 0.14f, 1.0f};
// The three boxes' areas of the camera picture (x, y from the top-left, width, height).
constexpr std::array<glm::vec4, 3> kBoxAreas{glm::vec4{0.16f, 0.0f, 0.26f, 0.24f}, glm::vec4{0.43f, 0.0f, 0.14f, 0.24f},
                                             glm::vec4{0.58f, 0.0f, 0.26f, 0.24f}};
// Serves both as the reference resolution of the canvas scalers and as the factor that turns
// picture fractions into canvas units. The two uses must stay equal, or the boxes no longer lie
// where their fractions say. It has the same 16:9 shape as the world rectangle below.
constexpr glm::vec2 kScreen{1920.0f, 1080.0f};
// The camera picture in world units.
constexpr glm::vec2 kPictureWorld{19.2f, 10.8f};

template <class T>
std::function<void()> Call(T& target, void (T::*method)()) {
    // The callback holds the target through a Ref and tests it at each call, so a click that
    // arrives when the Ref is empty does nothing. A captured reference would dangle once the view
    // is destroyed.
    engine::Ref<T> ref(&target);
    return [ref, method] {
        if (ref) (ref.get()->*method)();
    };
}

// Canvas position (from the centre, y up) of a point given as fractions of the picture from the top-left.
glm::vec2 OnPicture(float x, float y) { return {(x - 0.5f) * kScreen.x, (0.5f - y) * kScreen.y}; }

GameObject& ViewRoot(GameObject& root) {
    Art::ScreenRoot(root, false);
    return root;
}

void BackButton(GameObject& root, std::function<void()> onClick) {
    // The button sits in the top-left corner of the layout: its left edge is at -880 - 48 = -928
    // and its top at 460 + 48 = 508, which leaves 32 units to the edges at -960 and 540.
    engine::ui::Button& back =
        Art::Button(root, "Back", "", {96.0f, 96.0f}, {-880.0f, 460.0f}, Art::kQuiet, Art::kWhite, std::move(onClick));
    Art::Label(back.gameObject(), "Glyph", {96.0f, 96.0f}, {0.0f, 0.0f}, 48.0f, Art::kWhite).SetText("<");
}

// A player's silhouette: head, chest, arms, hips and legs over an outline, coloured by its painter.
SetupHintController& Silhouette(GameObject& parent, const std::string& name, Agent player, glm::vec2 position,
                                CostumeSetupPlayerContainer& container,
                                std::shared_ptr<const CostumeSetupConfig> config) {
    // The container has to exist before this call, because the hint controller keeps a pointer to
    // it. The config is shared with that container, so both work from the same settings for one
    // player.
    GameObject& object = Art::Element(parent, name, {260.0f, 420.0f}, position);
    auto& hints = object.AddComponent<SetupHintController>();
    hints.player = player;
    hints.costumeSetupConfig = config;
    hints.costumeSetupPlayerContainer = &container;
    auto& painter = object.AddComponent<SilhouettePainter>();
    painter.hints = &hints;
    painter.outline = &Art::Panel(object, "Outline", {260.0f, 420.0f}, {0.0f, 0.0f}, {0.5f, 0.5f, 0.6f, 0.5f}, 40.0f);
    const glm::vec4 grey{0.8f, 0.8f, 0.85f, 0.9f};
    // Slots 0 to 6 are head, chest, left arm, right arm, hips, left leg and right leg; keep this
    // order when changing a shape. Left limbs have a positive x, so the figure faces the viewer,
    // with its left side on the viewer's right. The outline is created before the parts so that
    // they lie on top of it.
    painter.parts[0] = &Art::Panel(object, "Head", {70.0f, 70.0f}, {0.0f, 150.0f}, grey, 35.0f);
    painter.parts[1] = &Art::Panel(object, "Chest", {110.0f, 110.0f}, {0.0f, 60.0f}, grey, 20.0f);
    painter.parts[2] = &Art::Panel(object, "LeftArm", {34.0f, 140.0f}, {80.0f, 40.0f}, grey, 17.0f);
    painter.parts[3] = &Art::Panel(object, "RightArm", {34.0f, 140.0f}, {-80.0f, 40.0f}, grey, 17.0f);
    painter.parts[4] = &Art::Panel(object, "Hips", {110.0f, 50.0f}, {0.0f, -25.0f}, grey, 20.0f);
    painter.parts[5] = &Art::Panel(object, "LeftLeg", {40.0f, 150.0f}, {30.0f, -130.0f}, grey, 20.0f);
    painter.parts[6] = &Art::Panel(object, "RightLeg", {40.0f, 150.0f}, {-30.0f, -130.0f}, grey, 20.0f);
    Art::Label(object, "Player", {260.0f, 40.0f}, {0.0f, -230.0f}, 30.0f, player == Agent::PlayerOne ? kPlayerOne : kPlayerTwo)
        .SetText(player == Agent::PlayerOne ? "P1" : "P2");
    // The hint panel beside the silhouette, slid in by its pivot.
    GameObject& panel = Art::Element(object, "HintPanel", {300.0f, 90.0f}, {player == Agent::PlayerOne ? 300.0f : -300.0f, 150.0f});
    // The panel lies towards the middle of the screen. Player one's silhouette is centred at -760
    // and reaches to -630; the panel is centred at -760 + 300 = -460 and starts at -610, a gap of
    // 20. Player two is the mirror image.
    auto& panelRect = engine::ui::RectTransform::Of(panel);
    panelRect.SetPivot({0.5f, 0.5f});
    hints.bodyIndicatorTransform = &panelRect;
    GameObject& bubble = Art::Element(panel, "Bubble", {300.0f, 90.0f}, {0.0f, 0.0f});
    Art::Panel(bubble, "Card", {300.0f, 90.0f}, {0.0f, 0.0f}, Art::kCard, 30.0f);
    hints.bodyIndicatorBubbleTextField = &Art::Label(bubble, "Text", {280.0f, 80.0f}, {0.0f, 0.0f}, 28.0f, Art::kInk);
    // Only the bubble is hidden at first. The panel around it stays active, so its rectangle can
    // be moved independently of whether the text shows.
    bubble.SetActive(false);
    hints.bodyIndicatorBubble = &bubble;
    return hints;
}

engine::Prefab PairTemplate(CostumeComponent::Part left, CostumeComponent::Part right, Agent player) {
    // One template yields both sides of a pair: the builder makes two separate pieces under the
    // same root, and CostumePairContainer records which is left and which is right. The prefab
    // takes its name from the left part alone.
    return engine::Prefab{CostumeArt::PartName(left), [left, right, player](GameObject& root) {
                              auto& pair = root.AddComponent<CostumePairContainer>();
                              pair.leftCostume = &CostumeArt::Build(&root, left, player);
                              pair.rightCostume = &CostumeArt::Build(&root, right, player);
                          }};
}

engine::Prefab PartTemplate(CostumeComponent::Part part, Agent player) {
    return engine::Prefab{CostumeArt::PartName(part),
                          [part, player](GameObject& root) { CostumeArt::Build(&root, part, player); }};
}

// Party hats and clown noses with boxing gloves and knee pads; shoulder pads as the base kind. In
// the player's colour.
std::vector<std::shared_ptr<const CostumeCollection>> Collections(Agent player) {
    // Each collection holds a single outfit, and the party one comes first in the returned list.
    // The player is passed into every part template, so the two players need separate collections
    // even though the outfits are the same.
    auto party = std::make_shared<CostumeCollection>();
    party->selectionMode = CostumeCollection::CostumeSelectionMode::UniformRandomOutfit;
    CostumeCollection::CostumeOutfit outfit;
    outfit.headCostume = PartTemplate(CostumeComponent::Part::Hat, player);
    outfit.matchingNoseCostume = PartTemplate(CostumeComponent::Part::Nose, player);
    outfit.handCostume = PairTemplate(CostumeComponent::Part::LeftHandGlove, CostumeComponent::Part::RightHandGlove, player);
    outfit.kneeCostume = PairTemplate(CostumeComponent::Part::LeftKneePad, CostumeComponent::Part::RightKneePad, player);
    party->outfits.push_back(outfit);
    auto goggles = std::make_shared<CostumeCollection>();
    // This outfit sets no nose template, unlike the party one, and its collection keeps the
    // selection mode that a new CostumeCollection starts with.
    CostumeCollection::CostumeOutfit sporty;
    sporty.headCostume = PartTemplate(CostumeComponent::Part::Goggles, player);
    sporty.handCostume = PairTemplate(CostumeComponent::Part::LeftHandGlove, CostumeComponent::Part::RightHandGlove, player);
    sporty.kneeCostume = PairTemplate(CostumeComponent::Part::LeftKneePad, CostumeComponent::Part::RightKneePad, player);
    goggles->outfits.push_back(sporty);
    return {party, goggles};
}

}  // namespace

engine::Prefab PartyMatchArt::CameraInput() {
    return engine::Prefab{"MatchCameraInput", [](GameObject& root) {
        auto& input = root.AddComponent<ARInputConfig>();
        GameObject& detectionObject = GameObject::Create("CvDetectionManager", &root);
        Lumo::CvDetectionManager& detection = Lumo::AddDetectionManager(detectionObject, Lumo::AppDetectionInput());
        // The mock camera feed is added only when the detection manager came with a mock detector;
        // otherwise no such component exists on the object.
        if (detection.mockDetector) detectionObject.AddComponent<MockCameraFeed>().detectionManager = &detection;
        input.detectionManager = &detection;
        // The picture's rectangle in world units: pose points map onto x from -9.6 to 9.6 and
        // y from 0 (the picture's bottom) to 10.8 (its top), as in the game scenes.
        GameObject& frame = GameObject::Create("VideoFrame", &root);
        engine::ui::RectTransform::Of(frame).SetSizeDelta({kPictureWorld.x, kPictureWorld.y});
        // Centring the frame at half its height, 5.4, puts its bottom edge at y = 0 and its top at
        // 10.8. The costume camera below uses the same centre.
        frame.transform().SetPosition({0.0f, kPictureWorld.y * 0.5f, 0.0f});
        input.videoInputRect = &engine::ui::RectTransform::Of(frame);
        // Costume pieces are drawn by their own camera, which sees exactly that rectangle, into a
        // picture shown over the camera's.
        GameObject& cameraObject = GameObject::Create("CostumeCamera", &root);
        cameraObject.transform().SetPosition({0.0f, kPictureWorld.y * 0.5f, -10.0f});
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.orthographic = true;
        // An orthographic size is half the visible height, so 5.4 around y = 5.4 covers 0 to 10.8.
        // The width follows from the target's shape: 10.8 * 1280 / 720 = 19.2, the frame's width.
        // A texture of another shape would shift the costumes sideways against the players.
        camera.orthographicSize = kPictureWorld.y * 0.5f;
        camera.clearFlags = engine::CameraClearFlags::SolidColor;
        // The background has zero alpha, so wherever no costume piece is drawn the overlay stays
        // transparent and the camera picture below it remains visible.
        camera.backgroundColor = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
        camera.depth = 5.0f;
        // The texture is shared by the input, which renders into it, and the overlay image further
        // down, which displays it. Both have to refer to this same object for the costumes to
        // appear.
        auto costumes = std::make_shared<engine::RenderTexture>(1280, 720);
        // The input points its camera at this texture and shows the picture canvas while it runs.
        input.renderTexture = costumes;
        input.mainCamera = &camera;
        input.enableLetterBox = true;
        GameObject& canvasObject = GameObject::Create("CameraPicture", &root);
        Art::Stretch(canvasObject);
        auto& canvas = canvasObject.AddComponent<engine::ui::Canvas>();
        // The lowest of the three sorting orders used here: the picture has 1, the match's views
        // 10 and the box pick 50, so views cover the picture and the boxes cover both.
        canvas.SetSortingOrder(1);
        auto& scaler = canvasObject.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution(kScreen);
        // Matching by height keeps the canvas 1080 units high on every screen while its width
        // varies. A 2400 by 1080 screen is 2400 units wide, and a 4:3 screen only 1440, so items
        // placed far out to the sides depend on a wide screen.
        scaler.SetMatchWidthOrHeight(1.0f);
        input.videoDisplayCanvas = &canvas;
        GameObject& picture = Art::Element(canvasObject, "VideoBackground", {0.0f, 0.0f}, {0.0f, 0.0f});
        Art::Stretch(picture);
        auto& video = picture.AddComponent<engine::ui::RawImage>();
        video.SetColor({0.18f, 0.2f, 0.3f, 1.0f});
        input.videoBackground = &video;
        // Created after the video image under the same canvas, so it is drawn on top of it. Both
        // are stretched over the canvas, which keeps a costume piece aligned with the body point
        // it follows.
        GameObject& overlay = Art::Element(canvasObject, "Costumes", {0.0f, 0.0f}, {0.0f, 0.0f});
        Art::Stretch(overlay);
        auto& pieces = overlay.AddComponent<engine::ui::RawImage>();
        pieces.SetTexture(engine::UiRenderer::TextureRefOf(costumes));
        // The overlay covers the whole picture, so as a raycast target it would catch touches
        // meant for what lies beneath.
        pieces.SetRaycastTarget(false);
        // The builder leaves the whole rig switched off, so it stays idle until its user activates
        // the root.
        root.SetActive(false);
    }};
}

engine::Prefab PartyMatchArt::GameIcon(const ActivityBase& game) {
    // The icon's builder can run after the caller's game object is gone, so it works from a copy.
    // The copy is shared by all icons made from this prefab and is not changed by them.
    auto copy = std::make_shared<ActivityBase>(game);
    return engine::Prefab{"Icon-" + GameIdMethods::Name(game.id), [copy](GameObject& root) {
        engine::ui::RectTransform::Of(root).SetSizeDelta({200.0f, 200.0f});
        GameEmblem& emblem = Art::Emblem(root, {0.0f, 10.0f}, 170.0f, false);
        emblem.SetGame(*copy);
        Art::Label(root, "Name", {260.0f, 50.0f}, {0.0f, -110.0f}, 28.0f, Art::kWhite).SetText(copy->name());
        auto& icon = root.AddComponent<GameSelectionIcon>();
        // The badge label gets no text here; GameSelectionIcon writes it on start and also decides
        // then whether the label shows. The game's name above is a separate label and is
        // unaffected.
        icon.titleLabel = &Art::Label(root, "NewBadge", {140.0f, 44.0f}, {70.0f, 95.0f}, 32.0f, Art::kAccent);
    }};
}

engine::Prefab PartyMatchArt::RootView() {
    return engine::Prefab{"FirstToFiveRootView", [](GameObject& root) {
        ViewRoot(root);
        root.AddComponent<FirstToFiveRootView>().destroyWhenClosed = true;
    }};
}

engine::Prefab PartyMatchArt::PlacementInstruction() {
    return engine::Prefab{"FirstTimeSetupInstructionView", [](GameObject& root) {
        Art::ScreenRoot(root, true);
        auto& view = root.AddComponent<FirstTimeSetupInstructionView>();
        Art::Panel(root, "Card", {1100.0f, 640.0f}, {0.0f, 0.0f}, Art::kCard, 48.0f);
        Art::KeyLabel(root, "view_setup_instruction_title", {1000.0f, 80.0f}, {0.0f, 220.0f}, 56.0f, Art::kInk);
        Art::KeyLabel(root, "view_setup_instruction_subtitle", {1000.0f, 120.0f}, {0.0f, 110.0f}, 34.0f, Art::kSoftInk);
        // A phone leaning back against a cup, and the two players in front of it.
        GameObject& picture = Art::Element(root, "Placement", {500.0f, 220.0f}, {0.0f, -70.0f});
        Art::Panel(picture, "Table", {480.0f, 16.0f}, {0.0f, -90.0f}, Art::kSoftInk, 8.0f);
        // The objects stand on the table by their numbers: the table strip spans y -98 to -82, the
        // upright phone and the cup both end at -85, and the players at -90. The phone's body is a
        // child of this element, so turning the element tilts the phone as a whole.
        GameObject& phone = Art::Element(picture, "Phone", {70.0f, 140.0f}, {-120.0f, -15.0f});
        Art::Panel(phone, "Body", {70.0f, 140.0f}, {0.0f, 0.0f}, Art::kInk, 12.0f);
        phone.transform().SetLocalEulerAngles({0.0f, 0.0f, -14.0f});
        Art::Panel(picture, "Cup", {50.0f, 70.0f}, {-60.0f, -50.0f}, Art::kAccent, 10.0f);
        Art::Panel(picture, "PlayerOne", {60.0f, 170.0f}, {110.0f, -5.0f}, kPlayerOne, 30.0f);
        Art::Panel(picture, "PlayerTwo", {60.0f, 170.0f}, {200.0f, -5.0f}, kPlayerTwo, 30.0f);
        engine::ui::Button& skip = Art::Button(root, "Skip", "button_skip", {300.0f, 88.0f}, {0.0f, -240.0f}, Art::kAccent,
                                               Art::kInk, Call<FirstTimeSetupInstructionView>(view, &FirstTimeSetupInstructionView::TapSkipButton));
        view.skipButton = &skip.gameObject();
        BackButton(root, Call<FirstTimeSetupInstructionView>(view, &FirstTimeSetupInstructionView::TapBackButton));
    }};
}

engine::Prefab PartyMatchArt::CostumeSetup() {
    return engine::Prefab{"CostumeSetupView", [](GameObject& root) {
        ViewRoot(root);
        auto& view = root.AddComponent<CostumeSetupView>();
        // One config object goes to both costume containers and both hint controllers, so the two
        // players are set up under the same settings and a change to it reaches all four.
        auto config = std::make_shared<CostumeSetupConfig>();
        view.titleText = &Art::KeyLabel(root, "view_costume_setup_title", {1200.0f, 90.0f}, {0.0f, 450.0f}, 64.0f, Art::kWhite)
                              .gameObject();
        engine::ui::Button& info = Art::Button(root, "Info", "", {96.0f, 96.0f}, {880.0f, 460.0f}, Art::kQuiet, Art::kWhite,
                                               Call<CostumeSetupView>(view, &CostumeSetupView::OnTapInfoButton));
        Art::Label(info.gameObject(), "Glyph", {96.0f, 96.0f}, {0.0f, 0.0f}, 48.0f, Art::kWhite).SetText("?");
        view.infoButton = &info.gameObject();
        BackButton(root, Call<CostumeSetupView>(view, &CostumeSetupView::OnTapBackButton));
        // Index 0 is player one on the left and index 1 is player two on the right, in both the
        // container and the hint arrays. The container is filled in before the silhouette is
        // built, since the hint controller receives it.
        for (int i = 0; i < 2; ++i) {
            const Agent agent = i == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
            GameObject& side = GameObject::Create(i == 0 ? "PlayerOneCostumes" : "PlayerTwoCostumes", &root);
            auto& container = side.AddComponent<CostumeSetupPlayerContainer>();
            container.player = agent;
            container.costumeSetupConfig = config;
            container.costumeCollections = Collections(agent);
            container.chestTag = PartTemplate(CostumeComponent::Part::Chest, agent);
            view.costumeContainers[static_cast<size_t>(i)] = &container;
            view.hintControllers[static_cast<size_t>(i)] =
                &Silhouette(root, i == 0 ? "PlayerOneHints" : "PlayerTwoHints", agent, {i == 0 ? -760.0f : 760.0f, -230.0f},
                            container, config);
        }
    }};
}

engine::Prefab PartyMatchArt::SetupTips() {
    return engine::Prefab{"SetupTipsView", [](GameObject& root) {
        Art::ScreenRoot(root, true);
        auto& view = root.AddComponent<SetupTipsView>();
        Art::Panel(root, "Card", {1100.0f, 600.0f}, {0.0f, 0.0f}, Art::kCard, 48.0f);
        Art::KeyLabel(root, "view_setup_tips_title", {1000.0f, 80.0f}, {0.0f, 220.0f}, 56.0f, Art::kInk);
        view.tipLabel = &Art::Label(root, "Tip", {900.0f, 160.0f}, {0.0f, -20.0f}, 38.0f, Art::kSoftInk);
        // Dots and strings are added in pairs, so index i means the same page in both lists. For i
        // = 0 the dot is at x = -50 and the key is view_setup_tips_page_1; for i = 2 they are 50
        // and view_setup_tips_page_3. Adding a page needs a matching table entry and a new spacing
        // to stay centred.
        for (int i = 0; i < 3; ++i) {
            GameObject& dot = Art::Element(root, fmt::format("Tip{}", i), {30.0f, 30.0f}, {-50.0f + 50.0f * static_cast<float>(i), -170.0f});
            Art::Panel(dot, "Dot", {24.0f, 24.0f}, {0.0f, 0.0f}, Art::kAccent, 12.0f);
            view.tips.emplace_back(&dot);
            view.tipStrings.push_back({LocalizationTableName::Main, fmt::format("view_setup_tips_page_{}", i + 1)});
        }
        view.prevButton = &Art::Button(root, "Prev", "", {90.0f, 90.0f}, {-460.0f, -20.0f}, Art::kQuiet, Art::kWhite,
                                       Call<SetupTipsView>(view, &SetupTipsView::OnTapPrevButton))
                               .gameObject();
        // The button pointer must already be stored in the view at this point, because the glyph
        // is attached through it.
        Art::Label(*view.prevButton, "Glyph", {90.0f, 90.0f}, {0.0f, 0.0f}, 48.0f, Art::kWhite).SetText("<");
        view.nextButton = &Art::Button(root, "Next", "", {90.0f, 90.0f}, {460.0f, -20.0f}, Art::kQuiet, Art::kWhite,
                                       Call<SetupTipsView>(view, &SetupTipsView::OnTapNextButton))
                               .gameObject();
        Art::Label(*view.nextButton, "Glyph", {90.0f, 90.0f}, {0.0f, 0.0f}, 48.0f, Art::kWhite).SetText(">");
        Art::Button(root, "Close", "button_done", {300.0f, 88.0f}, {0.0f, -250.0f}, Art::kAccent, Art::kInk,
                    Call<SetupTipsView>(view, &SetupTipsView::OnTapCloseButton));
    }};
}

engine::Prefab PartyMatchArt::SafetyWarning() {
    return engine::Prefab{"SafetyWarningInstructionView", [](GameObject& root) {
        Art::ScreenRoot(root, true);
        auto& view = root.AddComponent<SafetyWarningInstructionView>();
        Art::Panel(root, "Card", {1000.0f, 520.0f}, {0.0f, 0.0f}, Art::kCard, 48.0f);
        Art::KeyLabel(root, "view_safety_instruction_title", {900.0f, 80.0f}, {0.0f, 160.0f}, 56.0f, Art::kInk);
        Art::KeyLabel(root, "view_safety_instruction_subtitle", {900.0f, 120.0f}, {0.0f, 40.0f}, 34.0f, Art::kSoftInk);
        // Left without text here; the view holds the label so that it can write the countdown
        // itself.
        view.countdownLabel = &Art::Label(root, "Countdown", {900.0f, 80.0f}, {0.0f, -120.0f}, 48.0f, Art::kInk);
        BackButton(root, Call<SafetyWarningInstructionView>(view, &SafetyWarningInstructionView::TapBackButton));
    }};
}

engine::Prefab PartyMatchArt::BoxPick() {
    return engine::Prefab{"GameBoxes", [](GameObject& root) {
        Art::Stretch(root);
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        // The box pick has its own canvas because it is not placed under the manager's. It repeats
        // the scaler settings of the camera picture's canvas, which lets fractions of the picture
        // be used as box positions.
        canvas.SetSortingOrder(50);
        auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution(kScreen);
        scaler.SetMatchWidthOrHeight(1.0f);
        auto& boxes = root.AddComponent<GameBoxesBehaviour>();
        // The break boxes fill the top 24 percent of the picture, from y = 540 down to 280.8, so
        // the title, which reaches from 100 to 180, stays clear below them.
        Art::KeyLabel(root, "view_box_pick_title", {1400.0f, 80.0f}, {0.0f, 140.0f}, 52.0f, Art::kWhite);
        BackButton(root, Call<GameBoxesBehaviour>(boxes, &GameBoxesBehaviour::TapBackButton));
        // The shuffle: three closed boxes with the offered games' icons change places, then the
        // animation event at its end shows the breakable boxes.
        GameObject& shuffling = Art::Element(root, "BoxesForAnimation", {0.0f, 0.0f}, {0.0f, 0.0f});
        Art::Stretch(shuffling);
        auto& relay = shuffling.AddComponent<AnimatorController>();
        boxes.boxesAnimatorController = &relay;
        boxes.boxesForAnimation = &shuffling;
        std::vector<GameObject*> movers;
        // The count is tied to three places: the entries of kBoxAreas, the three movers handed to
        // BoxShuffle and the behaviour's own lists. Raising numberOfBoxes alone would index past
        // the end of kBoxAreas.
        for (int i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
            const glm::vec4 area = kBoxAreas[static_cast<size_t>(i)];
            // The shuffling boxes are evenly spaced and equal in size, unlike the break boxes.
            // Their x fractions 0.2, 0.5 and 0.8 give -576, 0 and 576. The y fraction is 0.12 +
            // 0.02 = 0.14, or 388.8, so the top edge at 518.8 stays on the canvas.
            GameObject& box = Art::Element(shuffling, fmt::format("Box{}", i), {300.0f, 260.0f},
                                           OnPicture(0.2f + 0.3f * static_cast<float>(i), area.y + area.w * 0.5f + 0.02f));
            Art::Panel(box, "Body", {300.0f, 260.0f}, {0.0f, 0.0f}, kBox, 24.0f);
            GameObject& iconParent = Art::Element(box, "Icon", {200.0f, 200.0f}, {0.0f, 10.0f});
            // Parents are added in box order, so an icon's index here is the index of its box. The
            // icon is a child of the box and travels with it during the shuffle.
            boxes.boxForAnimationIconParents.emplace_back(&iconParent);
            movers.push_back(&box);
        }
        auto& shuffle = shuffling.AddComponent<BoxShuffle>();
        shuffle.boxes = {movers[0], movers[1], movers[2]};
        // BoxShuffle and the behaviour hold the same AnimatorController, the link by which the end
        // of the shuffle can reach the behaviour.
        shuffle.relay = &relay;
        GameObject& breakable = Art::Element(root, "BoxesForBreak", {0.0f, 0.0f}, {0.0f, 0.0f});
        Art::Stretch(breakable);
        boxes.boxesForBreakParent = &breakable;
        for (int i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
            const glm::vec4 area = kBoxAreas[static_cast<size_t>(i)];
            // Size and position come from the same fractions. Box 0 is 0.26 * 1920 = 499.2 wide
            // and 259.2 high; its centre at (0.29, 0.12) becomes (-403.2, 410.4). The middle box
            // is narrower, 268.8, and centred at x = 0.
            GameObject& object = Art::Element(breakable, fmt::format("GameBox{}", i), {area.z * kScreen.x, area.w * kScreen.y},
                                              OnPicture(area.x + area.z * 0.5f, area.y + area.w * 0.5f));
            auto& box = object.AddComponent<GameBox>();
            // The glow is 24 units larger than the box in each direction, which leaves a rim of 12
            // on every side. It is created before the lid so that only this rim shows around it.
            box.discoGlow = &Art::Panel(object, "Glow", {area.z * kScreen.x + 24.0f, area.w * kScreen.y + 24.0f}, {0.0f, 0.0f},
                                        {1.0f, 0.9f, 0.4f, 0.45f}, 30.0f)
                                 .gameObject();
            // The lid is an empty group: body, ribbon and question mark hang under it, so
            // switching off this one object opens the box.
            GameObject& lid = Art::Element(object, "Lid", {0.0f, 0.0f}, {0.0f, 0.0f});
            Art::Panel(lid, "Body", {area.z * kScreen.x, area.w * kScreen.y}, {0.0f, 0.0f}, kBox, 24.0f);
            Art::Panel(lid, "Ribbon", {40.0f, area.w * kScreen.y}, {0.0f, 0.0f}, kBoxLid, 8.0f);
            Art::Label(lid, "Mark", {200.0f, 120.0f}, {0.0f, 0.0f}, 96.0f, Art::kWhite).SetText("?");
            GameObject& content = Art::Element(object, "Game", {200.0f, 200.0f}, {0.0f, 0.0f});
            content.SetActive(false);
            box.gameParent = &content;
            // A box has two ways to open. With a game inside, the lid goes and the content
            // appears; without one, the player below only removes the lid and the content stays
            // hidden. Both refer to the same lid, so a box should play just one of them.
            auto& reveal = object.AddComponent<engine::FeedbackPlayer>();
            reveal.AddFeedback<SetObjectActiveFeedback>(&lid, false);
            reveal.AddFeedback<SetObjectActiveFeedback>(&content, true);
            box.showBoxContentFeedbacks = &reveal;
            auto& empty = GameObject::Create("Empty", &object).AddComponent<engine::FeedbackPlayer>();
            empty.AddFeedback<SetObjectActiveFeedback>(&lid, false);
            box.showBoxNoContentFeedbacks = &empty;
            auto& hit = object.AddComponent<GameBoxHandHit>();
            hit.box = &box;
            // The hit test gets the very fractions the box was drawn from, so the area a hand must
            // reach and the visible box agree. Change kBoxAreas rather than either one.
            hit.frameArea = area;
            boxes.boxesForBreak.emplace_back(&box);
        }
    }};
}

namespace {

PlayerScore& ScorePanel(GameObject& parent, const std::string& name, int number, glm::vec2 position, glm::vec4 colour) {
    GameObject& object = Art::Element(parent, name, {520.0f, 560.0f}, position);
    auto& score = object.AddComponent<PlayerScore>();
    Art::Panel(object, "Card", {520.0f, 560.0f}, {0.0f, 0.0f}, colour, 48.0f);
    GameObject& confetti = Art::Element(object, "Confetti", {520.0f, 560.0f}, {0.0f, 0.0f});
    // Colours repeat every three bits and heights every four, so the pattern looks scattered
    // without random numbers. Bit 0 is at (-230, 250), bit 5 at (-50, 210) and bit 13 at (238,
    // 210), all within the card.
    for (int i = 0; i < 14; ++i) {
        const glm::vec4 bit = i % 3 == 0 ? Art::kAccent : i % 3 == 1 ? Art::kWhite : glm::vec4{0.3f, 0.85f, 0.95f, 1.0f};
        Art::Panel(confetti, fmt::format("Bit{}", i), {18.0f, 30.0f},
                   {-230.0f + 36.0f * static_cast<float>(i), 250.0f - 40.0f * static_cast<float>(i % 4)}, bit, 4.0f);
    }
    confetti.SetActive(false);
    score.confetti = &confetti;
    engine::ui::Text& label = Art::Label(object, "PlayerLabel", {440.0f, 60.0f}, {0.0f, 200.0f}, 40.0f, Art::kInk);
    auto& localized = label.gameObject().AddComponent<LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> weakLabel(&label);
    // The listener and the player number are in place before the string reference is set, so a
    // text raised by setting it already carries the number and reaches the label. The listener
    // holds the label through a Ref and skips an empty one.
    localized.updateString.Add([weakLabel](const std::string& value) {
        if (weakLabel) weakLabel->SetText(value);
    });
    localized.SetStringArguments({engine::FormatArgument(number)});
    localized.SetStringReference(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, "view_minigame_summary_player_label"});
    score.scoreLabel = &Art::Label(object, "Score", {400.0f, 220.0f}, {0.0f, 40.0f}, 180.0f, Art::kInk);
    // Up to nine star slots (seventeen rounds); PlayerScore hides the ones past the target.
    GameObject& stars = Art::Element(object, "Stars", {500.0f, 60.0f}, {0.0f, -170.0f});
    // A match of seventeen rounds is won with 17 / 2 + 1 = 9 wins. Nine slots of 50 units at a
    // step of 55 run from x = -220 to 220, which fits the 500-wide row.
    for (int i = 0; i < 9; ++i) {
        GameObject& slot = Art::Element(stars, fmt::format("Slot{}", i), {50.0f, 50.0f}, {-220.0f + 55.0f * static_cast<float>(i), 0.0f});
        Art::Panel(slot, "Empty", {46.0f, 46.0f}, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.35f}, 23.0f);
        // The lit star lies over the empty disc and starts hidden, so turning it on or off needs
        // no change to the disc. Slot i and star i are added together and must keep the same
        // index.
        auto& lit = Art::Panel(slot, "Star", {46.0f, 46.0f}, {0.0f, 0.0f}, Art::kAccent, 23.0f);
        lit.gameObject().SetActive(false);
        score.starContainers.emplace_back(&slot);
        score.stars.emplace_back(&lit.gameObject());
    }
    return score;
}

}  // namespace

engine::Prefab PartyMatchArt::Summary() {
    return engine::Prefab{"MetaGameSummaryView", [](GameObject& root) {
        // Its own backdrop: the landing under the match does not show through.
        Art::BackdropRoot(root);
        auto& view = root.AddComponent<MetaGameSummaryView>();
        // The cast drops const from the loader's pointer. Both score panels get this same object,
        // so a change made through one would be seen by the other.
        auto config = std::const_pointer_cast<BestOfNMetagameConfig>(
            ActivityBaseLoader::LoadMetagameConfig(ActivityBaseLoader::kDefaultMetagameConfig));
        view.metaGameTitleLabel = &Art::Label(root, "MatchTitle", {1400.0f, 60.0f}, {0.0f, 470.0f}, 44.0f, Art::kAccent);
        view.gameTitleLabel = &Art::Label(root, "GameTitle", {1400.0f, 80.0f}, {0.0f, 395.0f}, 64.0f, Art::kWhite);
        // Round summary: the two players' cards.
        GameObject& scores = Art::Element(root, "ScoreContainer", {1600.0f, 700.0f}, {0.0f, -60.0f});
        view.scoreContainer = &scores;
        view.playerOneScore = &ScorePanel(scores, "PlayerOneScore", 1, {-330.0f, 0.0f}, kPlayerOne);
        view.playerTwoScore = &ScorePanel(scores, "PlayerTwoScore", 2, {330.0f, 0.0f}, kPlayerTwo);
        view.playerOneScore->quickmatchConfig = config;
        view.playerTwoScore->quickmatchConfig = config;
        // Winner screen: the board and the players' names on the left, the highlight video on the
        // right, the buttons in a row under both.
        GameObject& winner = Art::Element(root, "WinnerContainer", {1920.0f, 1080.0f}, {0.0f, 0.0f});
        view.winnerContainer = &winner;
        // All three boards share one place and size and cover each other; TransitionToWinnerView
        // leaves just one of them active. The capture by reference is fine because the lambda is
        // used only while this builder runs.
        auto board = [&winner](const std::string& name, glm::vec4 colour) {
            GameObject& object = Art::Element(winner, name, {880.0f, 260.0f}, {-440.0f, 150.0f});
            Art::Panel(object, "Card", {880.0f, 260.0f}, {0.0f, 0.0f}, colour, 56.0f);
            Art::Label(object, "Text", {820.0f, 200.0f}, {0.0f, 0.0f}, 76.0f, Art::kInk);
            return &object;
        };
        // The winner texts are filled in the selected language when the screen starts.
        view.tieWinnerBoard = board("TieBoard", Art::kAccent);
        view.playerOneWinnerBoard = board("PlayerOneBoard", kPlayerOne);
        view.playerTwoWinnerBoard = board("PlayerTwoBoard", kPlayerTwo);
        // The order is tie, player one, player two, the same as the values 0, 1 and 2 of
        // WinnerType. The boards must already be assigned to the view, since the list is read from
        // its fields.
        root.AddComponent<WinnerBoardTexts>().boards = {view.tieWinnerBoard, view.playerOneWinnerBoard,
                                                         view.playerTwoWinnerBoard};
        // The two names stand 220 units to either side of the board's centre at -440.
        // TransitionToWinnerView hides the loser's name without moving the other.
        engine::ui::Text& oneName = Art::Label(winner, "PlayerOneName", {300.0f, 70.0f}, {-660.0f, -40.0f}, 52.0f, kPlayerOne);
        oneName.SetText("P1");
        view.playerOneNameLabel = &oneName.gameObject();
        engine::ui::Text& twoName = Art::Label(winner, "PlayerTwoName", {300.0f, 70.0f}, {-220.0f, -40.0f}, 52.0f, kPlayerTwo);
        twoName.SetText("P2");
        view.playerTwoNameLabel = &twoName.gameObject();
        // The frame is 32 units larger than the video both ways, a border of 16 on each side, and
        // is created first so that it lies behind. The video area itself, 768 by 432, is 16:9.
        Art::Panel(winner, "VideoFrame", {800.0f, 464.0f}, {460.0f, 110.0f}, Art::kQuiet, 24.0f);
        GameObject& video = Art::Element(winner, "HighlightVideo", {768.0f, 432.0f}, {460.0f, 110.0f});
        auto& picture = video.AddComponent<engine::ui::RawImage>();
        picture.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        auto& player = video.AddComponent<engine::VideoPlayer>();
        auto& loader = video.AddComponent<MetaGameVideoLoader>();
        loader.player = &player;
        loader.picture = &picture;
        view.videoLoader = &loader;
        // The video button hangs under the root, not the winner container, because the view shows
        // it on its own terms: hidden in the round summary, and on the winner screen only if the
        // config allows it. It is centred under the video at x = 460.
        engine::ui::Button& collage = Art::Button(root, "Collage", "view_metagame_quickmatch_button_collage", {440.0f, 96.0f},
                                                  {460.0f, -400.0f}, Art::kAccent, Art::kInk,
                                                  Call<MetaGameSummaryView>(view, &MetaGameSummaryView::ShowSessionThumbnailCollages));
        view.collageButton = &collage.gameObject();
        // This button and the next belong to the winner container, so they need no reference in
        // the view. At 380 wide they cover -850 to -470 and -410 to -30, a gap of 60.
        Art::Button(winner, "Rematch", "view_metagame_quickmatch_button_rematch", {380.0f, 96.0f}, {-660.0f, -400.0f},
                    Art::kAccent, Art::kInk, Call<MetaGameSummaryView>(view, &MetaGameSummaryView::TapRematchButton));
        Art::Button(winner, "Menu", "view_metagame_quickmatch_button_menu", {380.0f, 96.0f}, {-220.0f, -400.0f}, Art::kQuiet,
                    Art::kWhite, Call<MetaGameSummaryView>(view, &MetaGameSummaryView::TapExitButton));
        // The first-time hint sits on the video button, so it shows only where the button does.
        GameObject& hint = Art::Element(collage.gameObject(), "CollageHint", {560.0f, 70.0f}, {0.0f, 95.0f});
        Art::KeyLabel(hint, "user_education_alert_photo_collage", {560.0f, 70.0f}, {0.0f, 0.0f}, 30.0f, Art::kWhite);
        hint.SetActive(false);
        // The view reaches the hint through this player: it activates the player's game object to
        // show the hint and deactivates it after the first tap.
        view.feedbackShowCollageFtux = &hint.AddComponent<engine::FeedbackPlayer>();
    }};
}

engine::Prefab PartyMatchArt::Manager() {
    return engine::Prefab{"FirstToFiveViewManager", [](GameObject& root) {
        Art::Stretch(root);
        // Order 10 lies between the camera picture at 1 and the box pick at 50.
        root.AddComponent<engine::ui::Canvas>().SetSortingOrder(10);
        auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
        scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution(kScreen);
        scaler.SetMatchWidthOrHeight(1.0f);
        auto& match = root.AddComponent<FirstToFiveViewManager>();
        match.bestOfNConfig = std::const_pointer_cast<BestOfNMetagameConfig>(
            ActivityBaseLoader::LoadMetagameConfig(ActivityBaseLoader::kDefaultMetagameConfig));
        // These calls only return prefabs; no view object is created here. Each one is built when
        // the manager instantiates its template, so a view can be made afresh from the same prefab
        // for every use.
        match.rootViewTemplate = RootView();
        match.firstTimeSetupInstructionViewTemplate = PlacementInstruction();
        match.costumeSetupView = CostumeSetup();
        match.setupTipsViewTemplate = SetupTips();
        match.safetyWarningInstructionView = SafetyWarning();
        match.boxesViewTemplate = BoxPick();
        match.metaGameSummaryViewTemplate = Summary();
        match.videoExportViewTemplate = VideoExportViewTemplate::Make();
        // Icons depend on the game, so the manager gets a function instead of a fixed prefab and
        // receives a new template, with its own copy of the game, at each call.
        match.gameIconTemplateFor = [](const ActivityBase& game) { return GameIcon(game); };
        match.cameraInputTemplate = CameraInput();
        GameObject& sound = GameObject::Create("GameEndSound", &root);
        match.audioSource = &sound.AddComponent<engine::AudioSource>();
        // The dialog exists in two forms from the same maker, chosen by the flag: false for the
        // regular one and true for the wide one.
        match.alertDialogTemplate = AlertDialogTemplate::Make(false);
        match.alertDialogTemplateWide = AlertDialogTemplate::Make(true);
    }};
}

}  // namespace Fizzmoor::Common
