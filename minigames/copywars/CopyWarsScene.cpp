/*
 * Builds the scene of a two-player pose contest on top of the shared mini-game kit and drives its
 * rounds. Build lets the kit make the common parts first, then adds the hint card, the bar, a
 * driver on an inactive object, and a pose matcher and points controller for each player. From
 * then on the flow component works by events: the Playing state activates the driver, a round's
 * time-out schedules the next round, and each tick won lights the rim of the bar.
 */
#include "minigames/copywars/CopyWarsScene.h"

#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/storage/AppPaths.h"
#include "engine/time/Time.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/copycat/CopyCatPoseBook.h"
#include "minigames/copywars/CopyWarsGameDriver.h"

#include <algorithm>

namespace Fizzmoor::CopyWars {
namespace {

using Fizzmoor::Common::MiniGameSceneKit;

// Scene wiring of the rounds: the driver's object comes alive when play begins (so no round runs
// during the setup), and each round's time-out is followed by the verdict pause and the next round.
class CopyWarsRoundFlow : public engine::Component {
public:
    static constexpr const char* kNextRound = "NextRound";
    // Build assigns these references after the component has been added, so they are still empty
    // in the constructor and are first read in OnStarted.
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<CopyWarsGameDriver> driver;
    engine::Ref<engine::ui::ProceduralImage> barGlow;
    float verdictSeconds = CopyWarsScene::kVerdictSeconds;

    CopyWarsRoundFlow() {
        // Registered under a name so that Invoke can call it after a delay. The driver is looked
        // up when the delay has run out, and an empty reference simply starts no round.
        RegisterInvokable(kNextRound, [this] {
            if (CopyWarsGameDriver* d = driver.get()) d->StartNextRound();
        });
    }
    void OnStarted() override {
        CopyWarsGameDriver* d = driver.get();
        // Without a core or a driver nothing is subscribed, and the driver's object stays
        // inactive.
        if (!gameCore || !d) return;
        // The handler holds a Ref to this component and checks it on each call instead of relying
        // on a bare pointer. The pause is read at the time-out, so a changed verdictSeconds counts
        // from the next pause on.
        d->onRoundTimeout.Add([self = engine::Ref<CopyWarsRoundFlow>(this)] {
            if (CopyWarsRoundFlow* flow = self.get()) flow->Invoke(kNextRound, flow->verdictSeconds);
        });
        for (int p = 0; p < 2; ++p) {
            engine::Event<>& won = p == 0 ? d->onPlayer1WonTick : d->onPlayer2WonTick;
            // p is captured by value, so each handler keeps its own player index: 0 for the first
            // event, 1 for the second.
            won.Add([self = engine::Ref<CopyWarsRoundFlow>(this), p] {
                if (CopyWarsRoundFlow* flow = self.get()) flow->Tick(p);
            });
        }
        // Subscribed after the driver's events, so the handlers above are in place before the
        // driver can be activated. This lambda uses the bare this pointer, which is why the
        // subscription is tied to the component's destroy token.
        gameCore->state
            .Subscribe([this](const Fizzmoor::Common::GameState& state) {
                if (state != Fizzmoor::Common::GameState::Playing) return;
                if (CopyWarsGameDriver* started = driver.get()) started->gameObject().SetActive(true);
            })
            .AddTo(destroyCancellationToken());
    }
    // The bar's rim lights up in the colour of the tick's winner.
    void Tick(int player) {
        tickPlayer_ = player;
        tickAt_ = engine::Time::time();
    }
    void OnFrame() override {
        if (!barGlow) return;
        // The glow falls in a straight line from 1 to 0 within 0.35 s of a tick. Halfway, at 0.175
        // s, it is 0.5 and the alpha is 0.25 + 0.375 = 0.625; afterwards the rim rests at 0.25 in
        // the last winner's colour.
        const float glow = std::max(0.0f, 1.0f - static_cast<float>(engine::Time::time() - tickAt_) / 0.35f);
        const engine::Color colour = MiniGameSceneKit::PlayerColor(tickPlayer_);
        barGlow->SetColor({colour.r, colour.g, colour.b, 0.25f + 0.75f * glow});
    }

private:
    int tickPlayer_ = 0;
    // Far enough in the past that no glow shows before the first tick: at time 0 the formula gives
    // 1 - 10 / 0.35, which is clamped to 0.
    double tickAt_ = -10.0;
};

// Puts a rounded image on an existing rect and returns it, so that the caller can recolour it
// later as the flow does with the rim. It is no raycast target, so it does not catch pointer
// input.
engine::ui::ProceduralImage& Panel(engine::ui::RectTransform& rect, const engine::Color& colour, float radius) {
    auto& image = rect.gameObject().AddComponent<engine::ui::ProceduralImage>();
    image.SetColor({colour.r, colour.g, colour.b, colour.a});
    image.SetRadius(radius);
    image.SetRaycastTarget(false);
    return image;
}

}  // namespace

std::string CopyWarsScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-copy-wars.json");
}

void CopyWarsScene::Register(CopyWarsSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &Build, std::move(settings));
}

void RegisterCopyWarsScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput(CopyWarsScene::kSceneName, &CopyWarsScene::Build, std::move(input));
}

void CopyWarsScene::Build(engine::Scene& scene, const CopyWarsSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    MiniGameSceneOptions options;
    options.gameId = GameId::CopyWars;
    options.logName = "CopyWars";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_COPYWARS;
    // This has to come first, because everything below hangs on the kit's hud, core, detection,
    // session or scores.
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& hintObject = scene.CreateGameObject("Hint");
    hintObject.transform().SetPosition({0.0f, 8.0f, 0.0f});
    auto& hint = hintObject.AddComponent<engine::SpriteRenderer>();
    hint.sortingOrder = 20;
    auto& labelRect = MiniGameSceneKit::UiElement(scene, *kit.hud, "CopyThisPose", {0.5f, 1.0f}, {0.0f, -418.0f},
                                                  {700.0f, 64.0f});
    auto& label = MiniGameSceneKit::UiText(labelRect.gameObject(), "", 44.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    auto& localized = label.gameObject().AddComponent<::LocalizedStringComponent>();
    engine::Ref<engine::ui::Text> labelRef(&label);
    // The handler is added before the string reference is set, so the first text cannot arrive
    // unheard.
    localized.updateString.Add([labelRef](const std::string& value) {
        if (labelRef) labelRef->SetText(value);
    });
    localized.SetStringReference(LocalizedStringKey::MINIGAME_COPY_THIS_POSE);

    // The tug-of-war bar: player one's colour fills from the left by player one's share.
    auto& rim = MiniGameSceneKit::UiElement(scene, *kit.hud, "TugBar", {0.5f, 0.0f}, {0.0f, 46.0f}, {1120.0f, 64.0f});
    // The rim is 20 units wider and higher than the slider inside it, which leaves a border of 10
    // on each side. The radii, 32 and 22, are half the heights and make the ends round.
    auto& glow = Panel(rim, MiniGameSceneKit::PlayerColor(0), 32.0f);
    auto& sliderRect = MiniGameSceneKit::UiElement(scene, rim.gameObject(), "Slider", {0.5f, 0.5f}, {0.0f, 0.0f}, {1100.0f, 44.0f});
    // Player two's colour is the background, so whatever the fill leaves uncovered is player two's
    // share. At a value of 0.6 player one covers 60 percent.
    Panel(sliderRect, MiniGameSceneKit::PlayerColor(1), 22.0f);
    auto& fillArea = MiniGameSceneKit::UiElement(scene, sliderRect.gameObject(), "FillArea", {0.5f, 0.5f}, {0.0f, 0.0f},
                                                 {1100.0f, 44.0f});
    auto& fill = MiniGameSceneKit::UiElement(scene, fillArea.gameObject(), "Fill", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    fill.SetAnchorMax({0.0f, 1.0f});  // full height; the slider sets the width
    Panel(fill, MiniGameSceneKit::PlayerColor(0), 22.0f);
    auto& handleArea = MiniGameSceneKit::UiElement(scene, sliderRect.gameObject(), "HandleArea", {0.5f, 0.5f}, {0.0f, 0.0f},
                                                   {1100.0f, 44.0f});
    auto& handle = MiniGameSceneKit::UiElement(scene, handleArea.gameObject(), "Handle", {0.5f, 0.5f}, {0.0f, 0.0f}, {30.0f, 80.0f});
    Panel(handle, engine::Color::White(), 15.0f);
    auto& slider = sliderRect.gameObject().AddComponent<engine::ui::Slider>();
    slider.SetFillRect(&fill);
    slider.SetHandleRect(&handle);
    // Players cannot drag the bar; its value is set from code.
    slider.SetInteractable(false);
    slider.SetValue(0.5f);

    engine::GameObject& driverObject = scene.CreateGameObject("CopyWarsGameDriver");
    driverObject.SetActive(false);  // alive when play begins
    auto& driver = driverObject.AddComponent<CopyWarsGameDriver>();
    driver.gameStateChannel = kit.core->gameStateChannel;
    driver.gameCore = kit.core;
    driver.levels = Fizzmoor::CopyCat::CopyCatPoseBook::Levels();
    driver.hintRenderer = &hint;
    driver.sliderIndicator = &slider;
    for (int p = 0; p < 2; ++p) {
        // The matchers sit on objects of their own, so they are not switched off together with the
        // driver.
        engine::GameObject& matcher = scene.CreateGameObject(p == 0 ? "Player1PoseMatch" : "Player2PoseMatch");
        auto& detector = matcher.AddComponent<ContinuousPoseMatchDetector>();
        detector.cvDetectionManager = kit.detection;
        detector.player = p == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        (p == 0 ? driver.player1PoseMatchDetector : driver.player2PoseMatchDetector) = &detector;
        auto& points = scene.CreateGameObject(p == 0 ? "Player1Points" : "Player2Points", &kit.session->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = p == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = kit.scores[static_cast<size_t>(p)];
        // Filled in player order: index 0 belongs to player one, index 1 to player two.
        driver.playerScoreControllers.emplace_back(&points);
    }
    // The flow needs an object apart from the driver's, since it must be running while that one is
    // inactive in order to activate it.
    auto& flow = scene.CreateGameObject("RoundFlow").AddComponent<CopyWarsRoundFlow>();
    flow.gameCore = kit.core;
    flow.driver = &driver;
    flow.barGlow = &glow;
}

}  // namespace Fizzmoor::CopyWars
