/*
 * Checks the setup model with made-up poses and hand-stepped frames, so that its delays pass in
 * simulated time. The fixture builds a container with two boxes, creates models without a
 * detection manager and records the stages, body entries and sounds they emit. Tests feed
 * detections straight into the pose handler or call its geometry helpers, then compare the
 * records. The last test attaches a real detection manager to follow the registration of the
 * handler.
 */
#include "gameruntime/setup/GameSetupViewModel.h"

#include "engine/audio/tests/TestWav.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Stage = GameSetupViewModel::SetupStage;
using Rect = GameSetupViewModel::Rect;
using BodyInfo = GameSetupViewModel::BodyInfo;

// At a container height of 240 this frame appears 320 units wide, so half its width is 160 units,
// or pixel column 320.
const glm::vec2 kFrame(640, 480);
constexpr float kContainerHeight = 240.0f;  // frame pixels = 2 x container units

// Each call makes a new rectangle, so a test can replace or reset one part without touching
// another pose.
Lumo::RectRef Box(double x, double y, double width, double height) {
    return std::make_shared<cv::Rect2d>(x, y, width, height);
}

// A standing player centred on pixel column `cx`, feet at 415, raw body box ending at `rawBottom`.
std::shared_ptr<Lumo::Pose> Player(double cx, double rawBottom = 420) {
    // For column 160 the head spans 140 to 180, the hands 100 to 120 and 200 to 220, and the shoes
    // 130 to 150 and 170 to 190, all inside box 0.
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = 8;
    pose->headBox = Box(cx - 20, 50, 40, 40);
    (*pose->handBoxes)[Lumo::Pose::kLeftIndex] = Box(cx - 60, 150, 20, 20);
    (*pose->handBoxes)[Lumo::Pose::kRightIndex] = Box(cx + 40, 150, 20, 20);
    (*pose->shoeBoxes)[Lumo::Pose::kLeftIndex] = Box(cx - 30, 400, 20, 15);
    (*pose->shoeBoxes)[Lumo::Pose::kRightIndex] = Box(cx + 10, 400, 20, 15);
    // The default bottom of 420 stays 20 pixels above the box's lower edge at 440, twice the
    // default margin. The estimated box below keeps its height whatever the raw bottom is.
    pose->rawBox = Box(cx - 70, 40, 140, rawBottom - 40);
    pose->estBox = Box(cx - 70, 40, 140, 380);
    Lumo::PoseNode& knee = *pose->nodes[Lumo::Pose::kRightKneeNodeIndex];
    knee.x = static_cast<int>(cx) + 10;
    knee.y = 300;
    knee.isDetected = true;
    return pose;
}

// The position in the list is the player index. A null entry makes an empty slot, and a list
// shorter than the number of boxes leaves the remaining players absent.
std::shared_ptr<Lumo::PoseDetection> Detection(const std::vector<std::shared_ptr<Lumo::Pose>>& slots) {
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = kFrame;
    std::vector<std::shared_ptr<Lumo::PlayerPose>> players;
    for (size_t i = 0; i < slots.size(); ++i) {
        players.push_back(slots[i] ? std::make_shared<Lumo::PlayerPose>(slots[i], 0.0, static_cast<int32_t>(i)) : nullptr);
    }
    detection->playerPoseByPlayerIndex = std::move(players);
    return detection;
}

// A setup screen's container (240 units high, wider than the frame) with two full-body boxes
// side by side: box 0 at the container's left edge, box 1 anchored at half the frame's width.
// Each box is 160 x 220 units from the top: frame pixels (0, 0, 320, 440) and (320, 0, 320, 440).
class GameSetupViewModelTest : public ::testing::Test {
protected:
    // The container is 1000 units wide while the frame covers 320, so placing box 1 against the
    // container's width would put it at unit 500 instead of 160.
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& containerObject = scene.CreateGameObject("container");
            container = &engine::ui::RectTransform::Of(containerObject);
            container->SetSizeDelta({1000, kContainerHeight});
            boxes.push_back(MakeBox(scene, "box0", 0.0f, {0, 0}));
            boxes.push_back(MakeBox(scene, "box1", 0.5f, {0, 0}));
        });
    }

    // Anchor and pivot lie on the upper edge, so the downward offset is negated for a layout whose
    // y points up.
    GameSetupBox* MakeBox(engine::Scene& scene, const std::string& name, float anchorX, glm::vec2 offset) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.transform().SetParent(&container->transform());
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(object);
        rect.SetAnchorMin({anchorX, 1});
        rect.SetAnchorMax({anchorX, 1});
        rect.SetPivot({0, 1});
        rect.SetAnchoredPosition({offset.x, -offset.y});
        rect.SetSizeDelta({160, 220});
        GameSetupBox& box = object.AddComponent<GameSetupBox>();
        // Without this flag a full-body box would reach the bottom of the frame, 480 pixels,
        // instead of the 440 its layout gives.
        box.needClearGround = true;
        return &box;
    }

    // The model has already left its first stages when the subscriptions are made, and the stage
    // subscription begins by reporting the current value. Stages are cleared for each model, but
    // body entries and sounds keep accumulating across models.
    std::unique_ptr<GameSetupViewModel> Model(GameSetupViewModel::Config config = {}) {
        auto model = std::make_unique<GameSetupViewModel>(std::move(config), activity, nullptr);
        model->containerRect = container;
        for (GameSetupBox* box : boxes) model->boxes.emplace_back(box);
        stages.clear();
        stageSubscription = model->setupStage.Subscribe([this](const Stage& stage) { stages.push_back(stage); });
        infoSubscription = model->bodyInfo.Subscribe([this](const BodyInfo& info) { infos.push_back(info); });
        audioSubscription = model->playAudio.Subscribe(
            [this](const std::shared_ptr<engine::AudioClip>& clip) { sounds.push_back(clip ? clip->name() : "null"); });
        return model;
    }

    // Frames last 0.02 s, so 0.7 s is 35 frames. Adding a half before the cast rounds to the
    // nearest frame when the product falls just short of a whole number.
    void Seconds(double seconds) { test.RunFrames(static_cast<int>(seconds * 50 + 0.5), 0.02); }

    // Declared first so that it is destroyed last, after the subscriptions below have ended.
    engine::testing::TestEngine test;
    // This and the box pointers refer to objects of the loaded scene, so a test that loads another
    // scene must set them anew.
    engine::ui::RectTransform* container = nullptr;
    std::vector<GameSetupBox*> boxes;
    std::shared_ptr<ActivityBase> activity = std::make_shared<ActivityBase>();
    std::vector<Stage> stages;
    std::vector<BodyInfo> infos;
    std::vector<std::string> sounds;
    engine::Subscription stageSubscription;
    engine::Subscription infoSubscription;
    engine::Subscription audioSubscription;
};

// The timeline has the hold ending at 0.6 s and the rule display at 3.6 s; the checks fall at 0.5,
// 0.7, 3.5 and 3.8 s, on both sides of each limit.
TEST_F(GameSetupViewModelTest, WithoutCustomStepsTheSetupRunsFromCalibratingToCountdown) {
    auto model = Model();
    EXPECT_EQ(model->setupStage.Value(), Stage::Calibrating) << "reached before creation returns";
    // The clip can be set this late because the model reads it on entering the countdown.
    model->countdownAudio = engine::AudioClip::Create("countdown", std::vector<float>(10, 0.0f), 1, 48000);

    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing);
    EXPECT_EQ(model->playersInRect, (std::vector<int32_t>{1, 1}));
    Seconds(0.5);
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing) << "600 ms hold";
    Seconds(0.2);
    EXPECT_EQ(model->setupStage.Value(), Stage::DisplayRule);
    Seconds(2.8);
    EXPECT_EQ(model->setupStage.Value(), Stage::DisplayRule) << "3000 ms rule display";
    Seconds(0.3);
    // The two post-step stages are reported although no steps are set: they are entered and left
    // without waiting.
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::Calibrating, Stage::Stablizing, Stage::CustomMainSetupPostStep,
                                         Stage::CustomSecondarySetupPostStep, Stage::DisplayRule, Stage::Countdown}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"countdown"}));
}

TEST_F(GameSetupViewModelTest, CustomStepsAreAwaitedInOrder) {
    std::vector<std::string> calls;
    // Each gate holds one step open until the test completes it. The steps refer to the gates and
    // the call list, which are therefore declared before the model and outlive it.
    std::vector<engine::CompletionSource<void>> gates(4);
    GameSetupViewModel::Config config;
    config.skipCalibratingStage = true;
    config.skipStablizingStage = true;
    config.transitionToCountdownStageDelayMs = 100;
    auto step = [&](const char* name, size_t gate) {
        // The name and gate index are copied, since the outer call has returned by the time the
        // model runs the step.
        return [&calls, &gates, name, gate]() -> engine::Task<void> {
            calls.push_back(name);
            return gates[gate].GetTask();
        };
    };
    config.customSetupSteps = GameSetupViewModel::CustomSetupSteps{step("secondaryPre", 0), step("mainPre", 1),
                                                                   step("mainPost", 2), step("secondaryPost", 3)};
    auto model = Model(config);
    EXPECT_EQ(model->setupStage.Value(), Stage::CustomSecondarySetupPreStep);
    Seconds(1);
    EXPECT_EQ(model->setupStage.Value(), Stage::CustomSecondarySetupPreStep) << "waits for the step";
    // Completing the gate resumes the waiting routine at once, so the next stage can be checked
    // without running a frame.
    gates[0].SetResult();
    EXPECT_EQ(model->setupStage.Value(), Stage::CustomMainSetupPreStep);
    // One completion carries the setup through Calibrating and Stablizing up to the next step,
    // with no pose and no frame in between.
    gates[1].SetResult();
    EXPECT_EQ(model->setupStage.Value(), Stage::CustomMainSetupPostStep) << "both skips: straight through";
    gates[2].SetResult();
    EXPECT_EQ(model->setupStage.Value(), Stage::CustomSecondarySetupPostStep);
    gates[3].SetResult();
    EXPECT_EQ(model->setupStage.Value(), Stage::DisplayRule);
    // Six frames cover the 100 ms rule display with one frame to spare.
    Seconds(0.12);
    EXPECT_EQ(model->setupStage.Value(), Stage::Countdown);
    EXPECT_EQ(calls, (std::vector<std::string>{"secondaryPre", "mainPre", "mainPost", "secondaryPost"}));
    EXPECT_TRUE(sounds.empty()) << "no countdown clip set";
}

TEST_F(GameSetupViewModelTest, ACancelledOrFailedStepHaltsTheSetupInItsStage) {
    struct Case {
        const char* name;
        bool main;
        bool fail;
        Stage stage;
    };
    const Case cases[] = {
        {"cancelled secondary pre-step", false, false, Stage::CustomSecondarySetupPreStep},
        {"cancelled main pre-step", true, false, Stage::CustomMainSetupPreStep},
        {"failing main pre-step", true, true, Stage::CustomMainSetupPreStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine keeps counting failures across the cases, so each case compares with its own
        // starting value.
        const int failuresBefore = test.unobservedFailures();
        engine::CompletionSource<void> gate;
        GameSetupViewModel::Config config;
        GameSetupViewModel::CustomSetupSteps steps;
        (c.main ? steps.mainSetupPreStep : steps.secondarySetupPreStep) = [&gate] { return gate.GetTask(); };
        config.customSetupSteps = steps;
        auto model = Model(config);
        if (c.fail) {
            // An exception is not treated as a cancellation: it leaves the chain and is counted
            // once as an unobserved failure, while a cancelled step adds none.
            gate.SetException(std::make_exception_ptr(std::runtime_error("step broke")));
        } else {
            gate.SetCanceled();
        }
        // Five seconds exceed the 0.6 s hold and 3 s rule display together, so a setup that had
        // gone on would have moved to a later stage.
        Seconds(5);
        EXPECT_EQ(model->setupStage.Value(), c.stage);
        EXPECT_EQ(test.unobservedFailures() - failuresBefore, c.fail ? 1 : 0);
    }
}

TEST_F(GameSetupViewModelTest, PosesPassOnlyWhenEveryBoxHoldsExactlyOnePlayer) {
    auto model = Model();
    // The second player, at column 200, reaches from 140 to 260 with both hands, so box 0 takes
    // both players and box 1 stays empty.
    model->HandlePoseIfNeeded(Detection({Player(160), Player(200)}));
    EXPECT_EQ(model->playersInRect, (std::vector<int32_t>{2, 0})) << "two players in box 0";
    EXPECT_EQ(model->setupStage.Value(), Stage::Calibrating);
    EXPECT_TRUE(model->isReadyForSetup);
    ASSERT_EQ(model->scaledSetupRects.size(), 2u);
    // Layout units are doubled: 160 x 220 becomes 320 x 440 pixels.
    EXPECT_EQ(model->scaledSetupRects[0], Rect(0, 0, 320, 440));
    EXPECT_EQ(model->scaledSetupRects[1], Rect(320, 0, 320, 440)) << "placed against the frame's width";

    model->HandlePoseIfNeeded(Detection({Player(160)}));
    EXPECT_EQ(model->playersInRect, (std::vector<int32_t>{1, 0})) << "player two missing";
    EXPECT_EQ(model->setupStage.Value(), Stage::Calibrating);

    // Boxes are not tied to player slots for passing; the slot's own box matters just for the
    // hint.
    model->HandlePoseIfNeeded(Detection({Player(480), Player(160)}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing) << "each in another player's box still fills both";
}

// The hint names the first player seen in no box, tested against that player's own box; it is
// rebuilt for every frame.
TEST_F(GameSetupViewModelTest, ThePlacementHintNamesWhatKeepsTheFirstPlayerOutOfABox) {
    auto model = Model();
    auto noLeftShoe = Player(160);
    (*noLeftShoe->shoeBoxes)[0].reset();
    auto headOut = Player(480);
    // Five of the head's 40 rows lie above the frame, leaving 1400 of 1600 square pixels inside
    // the box.
    headOut->headBox = Box(460, -5, 40, 40);
    // Both players are out here, and the hint stays with the first one.
    model->HandlePoseIfNeeded(Detection({noLeftShoe, headOut}));
    EXPECT_EQ(model->placementHintKey, "view_costume_setup_body_hint_left_leg");
    model->HandlePoseIfNeeded(Detection({Player(160), headOut}));
    EXPECT_EQ(model->placementHintKey, "view_costume_setup_body_hint_head") << "player one is in a box";
    // Empty slots produce no hint, and the text of the previous frame is cleared as well.
    model->HandlePoseIfNeeded(Detection({nullptr, nullptr}));
    EXPECT_EQ(model->placementHintKey, "") << "nobody seen";
    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    EXPECT_EQ(model->placementHintKey, "") << "both in their boxes";
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing);
}

TEST_F(GameSetupViewModelTest, BodyRectanglesArePublishedPerPlayerInContainerUnits) {
    auto model = Model();
    // Player index 1 stands in box 0, which shows that the published index follows the slot and
    // not the box. Box 0 accepts at once, so this player yields a single entry.
    model->HandlePoseIfNeeded(Detection({nullptr, Player(160)}));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], BodyInfo(0, glm::vec2(0), glm::vec2(0), false)) << "a slot without a pose";
    EXPECT_EQ(infos[1], BodyInfo(1, glm::vec2(80, 115), glm::vec2(70, 190), true)) << "estimated box / 2, passed in box 0";

    infos.clear();
    // At column 320 the hands span 260 to 280 and 360 to 380, one on each side of the border
    // between the boxes, so neither box holds the whole body.
    model->HandlePoseIfNeeded(Detection({Player(320), nullptr}));
    ASSERT_EQ(infos.size(), 3u) << "fits no box: once per box, then the empty slot";
    EXPECT_EQ(std::get<0>(infos[0]), 0);
    EXPECT_FALSE(std::get<3>(infos[0]));
    EXPECT_FALSE(std::get<3>(infos[1]));
    EXPECT_EQ(infos[2], BodyInfo(1, glm::vec2(0), glm::vec2(0), false));

    // The player still passes box 0, since the test uses the parts and the raw box; just the
    // published rectangle needs the estimate.
    auto withoutEstimate = Player(160);
    withoutEstimate->estBox.reset();
    infos.clear();
    model->HandlePoseIfNeeded(Detection({withoutEstimate, nullptr}));
    ASSERT_EQ(infos.size(), 1u) << "no estimated box: nothing for the full-body box";
    EXPECT_EQ(std::get<0>(infos[0]), 1);
}

TEST_F(GameSetupViewModelTest, BoxPassTestCasesAtTheEdges) {
    auto model = Model();
    // The rectangle is given in frame pixels and handed straight to the helpers, so these cases
    // depend on neither the layout nor a previous pose frame.
    const Rect box(0, 0, 320, 440);
    GameSetupBox& fullBody = *boxes[0];
    struct Case {
        const char* name;
        std::function<void(Lumo::Pose&)> change;
        bool passes;
        // The placement hint's part ("" when the pose passes).
        std::string hint;
    };
    // Each case alters one standing pose. The raw box cases end at 40 + 390 = 430, exactly on the
    // limit of 440 - 10, and at 431, one pixel past it.
    const Case cases[] = {
        {"standing inside", [](Lumo::Pose&) {}, true, ""},
        {"raw box ends 10 px above the bottom", [](Lumo::Pose& p) { p.rawBox = Box(90, 40, 140, 390); }, true, ""},
        {"raw box ends 9 px above the bottom", [](Lumo::Pose& p) { p.rawBox = Box(90, 40, 140, 391); }, false, "body"},
        {"hand touching the left edge", [](Lumo::Pose& p) { (*p.handBoxes)[0] = Box(0, 150, 20, 20); }, true, ""},
        {"hand out by one pixel", [](Lumo::Pose& p) { (*p.handBoxes)[0] = Box(-1, 150, 20, 20); }, false, "left_arm"},
        {"hand out by a tenth of a pixel", [](Lumo::Pose& p) { (*p.handBoxes)[0] = Box(-0.1, 150, 20, 20); }, false, "left_arm"},
        // A tracked pose's boxes sit at fractional pixels, where the float overlap of a part wholly
        // inside comes out a little below its area.
        {"head at fractional pixels wholly inside",
         [](Lumo::Pose& p) { p.headBox = Box(56.931435, 15.897151, 16.137133, 20.171415); }, true, ""},
        {"head out of the top", [](Lumo::Pose& p) { p.headBox = Box(140, -5, 40, 40); }, false, "head"},
        {"shoe past the right edge", [](Lumo::Pose& p) { (*p.shoeBoxes)[1] = Box(310, 400, 20, 15); }, false, "right_leg"},
        {"hand not detected", [](Lumo::Pose& p) { (*p.handBoxes)[1].reset(); }, false, "right_arm"},
        {"zero-sized head", [](Lumo::Pose& p) { p.headBox = Box(150, 50, 0, 40); }, false, "head"},
        {"head and left shoe out: the head first",
         [](Lumo::Pose& p) {
             // Both parts fail, and the head is named because it comes first in the order in which
             // parts are tested.
             p.headBox = Box(140, -5, 40, 40);
             (*p.shoeBoxes)[0] = Box(-5, 400, 20, 15);
         },
         false, "head"},
        {"left shoe out", [](Lumo::Pose& p) { (*p.shoeBoxes)[0] = Box(-5, 400, 20, 15); }, false, "left_leg"},
    };
    for (const Case& c : cases) {
        auto pose = Player(160);
        c.change(*pose);
        // Both helpers see the same pose, which checks that the hint is empty exactly when the
        // pose passes.
        EXPECT_EQ(model->CalibratePoseOnBox(*pose, fullBody, box), c.passes) << c.name;
        const std::string hint = c.hint.empty() ? "" : "view_costume_setup_body_hint_" + c.hint;
        EXPECT_EQ(model->PlacementHintKey(*pose, fullBody, box), hint) << c.name;
    }

    GameSetupViewModel::Config loose;
    // Half of a 20 x 20 hand is 200 square pixels, just above the required 199.98 that remains
    // after the tolerance.
    loose.goodPoseMinimalOverlapPercent = 0.5f;
    auto looseModel = Model(loose);
    auto halfOut = Player(160);
    (*halfOut->handBoxes)[0] = Box(-10, 150, 20, 20);
    EXPECT_TRUE(looseModel->CalibratePoseOnBox(*halfOut, fullBody, box)) << "half the hand inside is enough";
}

TEST_F(GameSetupViewModelTest, PartBoxesUseTheirRequiredPartsAndNodeSquares) {
    auto model = Model();
    GameSetupBox& parts = *boxes[1];
    parts.useFullBody = false;
    // The returned rectangles follow this order, so the hand is expected at index 0 and the knee
    // at index 1.
    parts.requiredPoses = {GameSetupBox::PoseOption::RightHand, GameSetupBox::PoseOption::RightKnee};
    auto pose = Player(480);
    const std::vector<Rect> rects = model->GetRequiredPosesForSetupBox(*pose, parts);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], Rect(520, 150, 20, 20));
    // The knee node lies at (490, 300), and half of the side of 8 is taken off each coordinate.
    EXPECT_EQ(rects[1], Rect(486, 296, 8, 8)) << "a pixels-per-inch square around the knee";
    const Rect box(320, 0, 320, 480);
    EXPECT_TRUE(model->CalibratePoseOnBox(*pose, parts, box)) << "no bottom margin for part boxes";

    // This refers to the node inside the pose, so switching its flag changes what the later calls
    // see.
    Lumo::PoseNode& knee = *pose->nodes[Lumo::Pose::kRightKneeNodeIndex];
    knee.isDetected = false;
    EXPECT_EQ(GameSetupViewModel::ComputeBoxForPoseNode(8, knee), Rect());
    EXPECT_FALSE(model->CalibratePoseOnBox(*pose, parts, box)) << "an undetected part fails";
    knee.isDetected = true;
    // A detected node still gives no square when the scale is zero, because its side would be
    // zero.
    EXPECT_EQ(GameSetupViewModel::ComputeBoxForPoseNode(0, knee), Rect());

    infos.clear();
    model->ComputeTargetBodyRectInfo(*Player(480), kFrame, parts, 1, 2.0f, false);
    ASSERT_EQ(infos.size(), 1u);
    // The parts span 486 to 540 across and 150 to 304 down. Dividing the sums by 4 halves them for
    // the centre and applies the scale of 2, giving (256.5, 113.5).
    EXPECT_EQ(std::get<1>(infos[0]), glm::vec2((486 + 540) / 4.0f, (150 + 304) / 4.0f)) << "bounding box / scale";
    EXPECT_EQ(std::get<2>(infos[0]), glm::vec2((540 - 486) / 2.0f, (304 - 150) / 2.0f));
    infos.clear();
    model->ComputeTargetBodyRectInfo(*pose, kFrame, parts, 1, 2.0f, false);
    EXPECT_EQ(infos.size(), 1u);
    knee.isDetected = false;
    infos.clear();
    model->ComputeTargetBodyRectInfo(*pose, kFrame, parts, 1, 2.0f, false);
    EXPECT_TRUE(infos.empty()) << "a zero-sized part publishes nothing";

    EXPECT_EQ(GameSetupViewModel::GetOverlapSize(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)), 25.0f);
    // The rectangles share the edge at x = 10 but no area.
    EXPECT_EQ(GameSetupViewModel::GetOverlapSize(Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)), 0.0f);
}

// With one box the model examines one slot, so the second player yields no entry and does not keep
// the setup from moving on.
TEST_F(GameSetupViewModelTest, ASingleBoxTestsOnlyPlayerSlotZero) {
    auto model = Model();
    model->boxes.pop_back();
    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(std::get<0>(infos[0]), 0);
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing);
}

// The box without a layout comes first, so the computation stops before box 1 gets a rectangle,
// although that box has a valid layout.
TEST_F(GameSetupViewModelTest, ABoxWithoutLayoutLeavesItAndLaterBoxesWithoutRectangles) {
    GameSetupBox* bare = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& containerObject = scene.CreateGameObject("container");
        container = &engine::ui::RectTransform::Of(containerObject);
        container->SetSizeDelta({1000, kContainerHeight});
        bare = &scene.CreateGameObject("bare").AddComponent<GameSetupBox>();
        boxes = {bare, MakeBox(scene, "box1", 0.5f, {0, 0})};
    });
    auto model = Model();
    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    // One error is expected for the frame, since the loop ends at the first box without a layout.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Unable to get RectTransform from GameSetupBox"), 1);
    EXPECT_TRUE(model->scaledSetupRects.empty());
    // The counts are sized by the boxes and not by the rectangles, so both entries exist and stay
    // at zero.
    EXPECT_EQ(model->playersInRect, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Calibrating);
}

TEST_F(GameSetupViewModelTest, SkippingCalibrationIgnoresPosesAndTheRectanglesStayFixed) {
    GameSetupViewModel::Config config;
    config.skipCalibratingStage = true;
    auto model = Model(config);
    // With no steps to await, the model reaches the hold during construction. The frame below is
    // therefore handed in directly, as no handler was registered.
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing);
    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    ASSERT_EQ(infos.size(), 3u) << "player two is published for box 0, then box 1";
    // The second player's entry for box 0 is a miss, yet it is shown as passed because the stage
    // overrides the result.
    for (const BodyInfo& info : infos) EXPECT_TRUE(std::get<3>(info)) << "shown as passed while stabilising";
    // At this height the scale would be 1, and box 1 computed again would be (320, 0, 160, 220),
    // which differs from the rectangle expected at the end.
    container->SetSizeDelta({1000, 480});
    Seconds(0.7);
    EXPECT_EQ(model->setupStage.Value(), Stage::DisplayRule);
    infos.clear();
    model->HandlePoseIfNeeded(Detection({Player(160), Player(480)}));
    EXPECT_TRUE(infos.empty()) << "pose frames outside calibration and stabilising are ignored";
    EXPECT_EQ(model->scaledSetupRects[1], Rect(320, 0, 320, 440)) << "not recomputed";
}

TEST_F(GameSetupViewModelTest, IntroAudioPlaysOnTheFirstSetupAndTheCountdownSoundOnTheNext) {
    const std::string wav = engine::testing::WriteSoundFile("intro.wav", std::vector<float>(48, 0.1f), 1, 48000);
    const std::filesystem::path assets = std::filesystem::path(wav).parent_path();
    const char* previous = std::getenv("JH_ASSETS_DIR");
    // The text is copied because the pointer from getenv may become invalid once the variable is
    // changed.
    const std::string saved = previous ? previous : "";
    setenv("JH_ASSETS_DIR", assets.c_str(), 1);
    activity->shouldPlayIntroAudio = true;
    // Just the file name is given, because a path starting with a slash would be refused; the
    // folder comes from the assets directory set above.
    activity->introAudio = std::filesystem::path(wav).filename().string();
    GameSetupViewModel::Config config;
    config.skipCalibratingStage = true;  // the 600 ms hold lets the test subscribe first
    auto countdown = engine::AudioClip::Create("countdown", std::vector<float>(10, 0.0f), 1, 48000);
    // Both runs share one activity. The first countdown clears its intro flag, and that makes the
    // second run play the countdown sound.
    for (int run = 0; run < 2; ++run) {
        auto model = Model(config);
        model->countdownAudio = countdown;
        // This passes the hold and the rule display, 3.6 s together, by a tenth of a second.
        Seconds(3.7);
        EXPECT_EQ(model->setupStage.Value(), Stage::Countdown);
    }
    // The list spans both models, so exactly two entries also show that neither run played both
    // sounds.
    ASSERT_EQ(sounds.size(), 2u) << ::testing::PrintToString(sounds);
    EXPECT_NE(sounds[0].find("intro"), std::string::npos) << "intro on the first setup, no countdown sound";
    EXPECT_EQ(sounds[1], "countdown");
    EXPECT_FALSE(activity->shouldPlayIntroAudio);
    // The environment belongs to the whole process, so later tests must find it as before,
    // including the case where the variable was not set.
    if (previous) {
        setenv("JH_ASSETS_DIR", saved.c_str(), 1);
    } else {
        unsetenv("JH_ASSETS_DIR");
    }
}

}  // namespace
}  // namespace Fizzmoor::Common

#include "bodytracking/detection/CvDetectionManager.h"

namespace Fizzmoor::Common {
namespace {

TEST_F(GameSetupViewModelTest, ThePoseHandlerIsRegisteredOnlyWhileCalibrating) {
    Lumo::CvDetectionManager* manager = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& trackingObject = scene.CreateGameObject("CvDetectionManager");
        trackingObject.SetActive(false);  // never starts a camera; the test raises its events
        manager = &trackingObject.AddComponent<Lumo::CvDetectionManager>();
        engine::GameObject& containerObject = scene.CreateGameObject("container");
        container = &engine::ui::RectTransform::Of(containerObject);
        container->SetSizeDelta({1000, kContainerHeight});
        boxes = {MakeBox(scene, "box0", 0.0f, {0, 0}), MakeBox(scene, "box1", 0.5f, {0, 0})};
    });

    // Built directly because the fixture's helper passes no manager. Registration takes place
    // inside this constructor, before the container and boxes are assigned.
    auto model = std::make_unique<GameSetupViewModel>(GameSetupViewModel::Config{}, activity, manager);
    model->containerRect = container;
    for (GameSetupBox* box : boxes) model->boxes.emplace_back(box);
    EXPECT_EQ(model->setupStage.Value(), Stage::Calibrating);
    EXPECT_TRUE(manager->capturePoseDetection.Contains(model.get()));
    // Raising the event runs the whole path: the handler fills both boxes, enters Stablizing and
    // removes itself while the event is being raised.
    manager->capturePoseDetection.Invoke(Detection({Player(160), Player(480)}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Stablizing);
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers()) << "removed on entering Stablizing";

    // The first model still exists but no longer has a handler, so the checks on the event concern
    // the new model.
    auto closed = std::make_unique<GameSetupViewModel>(GameSetupViewModel::Config{}, activity, manager);
    EXPECT_TRUE(manager->capturePoseDetection.Contains(closed.get()));
    closed->onTapCloseButton.Publish({});
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers()) << "a close tap removes it";

    auto cancelled = std::make_unique<GameSetupViewModel>(GameSetupViewModel::Config{}, activity, manager);
    // Cancelling ends the close subscription alone. The pose handler does not depend on the token
    // and stays registered.
    cancelled->cancellationSource.Cancel();
    cancelled->onTapCloseButton.Publish({});
    EXPECT_TRUE(manager->capturePoseDetection.Contains(cancelled.get())) << "the close subscription ended";
    // Destroying the model is the step that removes the handler here, as the tap above had no
    // effect.
    cancelled.reset();
    EXPECT_FALSE(manager->capturePoseDetection.HasHandlers()) << "a model that goes takes its handler along";
}

}  // namespace
}  // namespace Fizzmoor::Common
