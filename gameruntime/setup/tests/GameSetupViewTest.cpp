#include "gameruntime/setup/GameSetupView.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace Fizzmoor::Common {
namespace {

using Stage = GameSetupViewModel::SetupStage;

// The default two-player setup screen, bound to models of a game whose short rule is known, on
// a clock of quarter-second frames.
class GameSetupViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        activity->shortRule = "Smash your ice!";
        engine.LoadScene([this](engine::Scene& scene) {
            detection = &scene.CreateGameObject("CvDetectionManager").AddComponent<Lumo::CvDetectionManager>();
            detection->gameObject().SetActive(false);
            engine::GameObject& object = scene.CreateGameObject("GameSetupView");
            GameSetupView::DefaultTemplate(2).build(object);
            view = object.GetComponent<GameSetupView>();
        });
        engine.RunFrames(1, 0.25);
        view->UpdateCloseButtonVisibility(false);
    }

    std::shared_ptr<GameSetupViewModel> Bind(bool skipBoth) {
        GameSetupViewModel::Config config;
        config.skipCalibratingStage = skipBoth;
        config.skipStablizingStage = skipBoth;
        auto model = std::make_shared<GameSetupViewModel>(config, activity, detection);
        view->SetupBindings(model);
        return model;
    }

    // Which parts of the screen are shown: boxes, tips, text, close button, backdrop.
    std::string Shown() const {
        std::string out;
        auto flag = [&](const char* name, engine::GameObject* object) {
            if (object && object->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
        };
        flag("boxes", view->boxContainer.get());
        flag("tips", view->tipsLabel ? &view->tipsLabel->gameObject() : nullptr);
        flag("text", view->textLabel ? &view->textLabel->gameObject() : nullptr);
        flag("close", view->closeButton.get());
        flag("backdrop", view->blackBackground.get());
        return out;
    }

    std::string Text() const { return view->textLabel->text(); }

    // The screen again, over a started detection manager reading `input`.
    void LoadWithInput(const Lumo::DetectionInputOptions& input) {
        engine.LoadScene([this, &input](engine::Scene& scene) {
            detection = &Lumo::AddDetectionManager(scene.CreateGameObject("CvDetectionManager"), input);
            engine::GameObject& object = scene.CreateGameObject("GameSetupView");
            GameSetupView::DefaultTemplate(2).build(object);
            view = object.GetComponent<GameSetupView>();
        });
        engine.RunFrames(1, 0.25);
        view->UpdateCloseButtonVisibility(false);
    }

    // Counts the model's close requests; the model is kept until the counting ends.
    int* CountCloses(const std::shared_ptr<GameSetupViewModel>& model) {
        auto count = std::make_shared<int>(0);
        closeCounts.push_back(count);
        keptModels.push_back(model);
        closeSubscriptions.push_back(model->onTapCloseButton.Subscribe([count](const std::monostate&) { ++*count; }));
        return count.get();
    }

    // The hint the tips label formats into its text; empty without one.
    std::string ShownHint() const {
        auto* localized = view->tipsLabel->gameObject().GetComponent<LocalizedStringComponent>();
        if (!localized || localized->stringArguments().size() != 1) return "";
        const auto* text = std::get_if<std::string>(&localized->stringArguments()[0].value());
        return text ? *text : "";
    }

    std::vector<std::shared_ptr<int>> closeCounts;
    std::vector<std::shared_ptr<GameSetupViewModel>> keptModels;
    std::vector<engine::Subscription> closeSubscriptions;

    engine::testing::TestEngine engine;
    std::shared_ptr<ActivityBase> activity = std::make_shared<ActivityBase>();
    Lumo::CvDetectionManager* detection = nullptr;
    GameSetupView* view = nullptr;
};

TEST_F(GameSetupViewTest, CalibrationShowsTheBoxesTipsAndBackdrop) {
    auto model = Bind(false);
    ASSERT_EQ(model->setupStage.Value(), Stage::Calibrating);
    EXPECT_EQ(Shown(), "boxes tips backdrop") << "the close button stays hidden";
    EXPECT_EQ(model->boxes.size(), 2u);
    EXPECT_EQ(model->containerRect, view->containerRect.get());
    EXPECT_EQ(view->bodyRects.size(), 2u);
    EXPECT_FALSE(view->OnBackPressed()) << "the back key does not close the setup while it can go on";
}

// With both tests skipped the model is showing its rule when bound; then 3, 2, 1, the start word,
// one second each, and Completed.
TEST_F(GameSetupViewTest, TheRuleThenACountdownOfFourEndsInCompleted) {
    auto model = Bind(true);
    ASSERT_EQ(model->setupStage.Value(), Stage::DisplayRule);
    EXPECT_EQ(Shown(), "text backdrop") << "boxes and tips hidden from the start";
    EXPECT_EQ(Text(), "Smash your ice!");
    EXPECT_FLOAT_EQ(view->textLabel->fontSize(), GameSetupView::kRuleFontSize);

    engine.RunFrames(12, 0.25);  // the rule's 3 s
    ASSERT_EQ(model->setupStage.Value(), Stage::Countdown);
    EXPECT_FLOAT_EQ(view->textLabel->fontSize(), GameSetupView::kCountdownFontSize);
    std::vector<std::string> shown;
    for (int second = 0; second < 4; ++second) {
        shown.push_back(Text());
        EXPECT_NE(model->setupStage.Value(), Stage::Completed) << second;
        engine.RunFrames(4, 0.25);
    }
    const std::string go = LocalizedStringKey::MINIGAME_START_GO.GetLocalizedString();
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", go}));
    EXPECT_EQ(model->setupStage.Value(), Stage::Completed);
}

TEST_F(GameSetupViewTest, ACountdownOfZeroCompletesOneFrameLaterWithoutADigit) {
    view->countdownDuration = 0.0f;
    auto model = Bind(true);
    model->setupStage = Stage::Countdown;
    EXPECT_EQ(model->setupStage.Value(), Stage::Countdown);
    EXPECT_EQ(Text(), "");
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(model->setupStage.Value(), Stage::Completed);
    EXPECT_EQ(Text(), "");
}

TEST_F(GameSetupViewTest, TipsSayWhenThereIsNoPoseModelToTrackThePlayers) {
    auto model = Bind(false);
    engine.RunFrames(1, 0.25);
    const std::string tip = LocalizedStringKey::MINIGAME_SETUP_TIP.GetLocalizedString();
    const std::string noModel = LocalizedStringKey::MINIGAME_SETUP_NO_POSE_MODEL.GetLocalizedString();
    ASSERT_NE(tip, noModel);
    EXPECT_EQ(view->tipsLabel->text(), tip);
    detection->poseModelUnusable = true;
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->tipsLabel->text(), noModel);
    EXPECT_EQ(Shown(), "boxes tips backdrop");
    detection->poseModelUnusable = false;  // a model came back (another model chosen)
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->tipsLabel->text(), tip);
}

// A pose file that is missing and a "video" that is not one: the tips say the input cannot be
// played, and the back key leaves through the close path.
TEST_F(GameSetupViewTest, AnInputThatCannotBePlayedIsNamedAndTheBackKeyLeaves) {
    const std::filesystem::path notAVideo =
        std::filesystem::temp_directory_path() / ("jh_setup_not_a_video_" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(notAVideo) << "this is not a video";
    struct Case {
        const char* name;
        Lumo::DetectionInputOptions input;
    };
    Case cases[2];
    cases[0].name = "missing pose recording";
    cases[0].input.posesFile = "assets/poses/no-such-recording.json";
    cases[1].name = "a text file as the video";
    cases[1].input.videoFile = notAVideo.string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithInput(c.input);
        auto model = Bind(false);
        int* closes = CountCloses(model);
        engine.RunFrames(2, 0.25);
        ASSERT_TRUE(detection->isStarted());
        EXPECT_TRUE(detection->InputUnplayable());
        EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::InputUnplayable);
        EXPECT_EQ(view->tipsLabel->text(), LocalizedStringKey::MINIGAME_SETUP_INPUT_UNPLAYABLE.GetLocalizedString());
        EXPECT_EQ(Shown(), "boxes tips backdrop");
        EXPECT_TRUE(view->OnBackPressed());
        engine.RunFrames(1, 0.25);
        EXPECT_EQ(*closes, 1) << "the back key took the close path";
    }
    std::filesystem::remove(notAVideo);
    EXPECT_TRUE(engine.log().Contains("the body-tracking input cannot be played"));
}

// Players seen but never whole in their boxes: after 8 s of calibrating the tips ask them to step
// back, naming the part the placement check misses; once they are in, the usual tip returns and the
// back key no longer closes the screen.
TEST_F(GameSetupViewTest, PlayersNeverWholeInTheirBoxesAreAskedToStepBack) {
    auto model = Bind(false);
    int* closes = CountCloses(model);
    const std::string tip = LocalizedStringKey::MINIGAME_SETUP_TIP.GetLocalizedString();
    model->placementHintKey = "view_costume_setup_body_hint_left_leg";
    engine.RunFrames(28, 0.25);  // 7 s
    EXPECT_EQ(view->tipsLabel->text(), tip);
    EXPECT_FALSE(view->OnBackPressed());
    engine.RunFrames(5, 0.25);
    EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::StepBack);
    const std::string leftLeg = LocalizationExtensions::GetTableString("view_costume_setup_body_hint_prefix", LocalizationTableName::Main, {}) +
                                LocalizationExtensions::GetTableString("view_costume_setup_body_hint_left_leg", LocalizationTableName::Main, {});
    EXPECT_EQ(view->tipsLabel->text(), LocalizedStringKey::MINIGAME_SETUP_STEP_BACK.GetLocalizedString(leftLeg));
    EXPECT_EQ(ShownHint(), leftLeg);

    model->placementHintKey = "view_costume_setup_body_hint_head";
    engine.RunFrames(1, 0.25);
    const std::string head = LocalizationExtensions::GetTableString("view_costume_setup_body_hint_prefix", LocalizationTableName::Main, {}) +
                             LocalizationExtensions::GetTableString("view_costume_setup_body_hint_head", LocalizationTableName::Main, {});
    EXPECT_EQ(ShownHint(), head) << "the hint follows the placement check";
    EXPECT_TRUE(view->OnBackPressed());
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(*closes, 1);

    model->placementHintKey.clear();
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(view->setupProblem(), GameSetupView::SetupProblem::None);
    EXPECT_EQ(view->tipsLabel->text(), tip);
    EXPECT_FALSE(view->OnBackPressed());
    EXPECT_EQ(*closes, 1);
}

TEST_F(GameSetupViewTest, HintRectanglesFollowEachPlayersBody) {
    auto model = Bind(false);
    model->bodyInfo.Publish({0, {300.0f, 500.0f}, {200.0f, 600.0f}, true});
    model->bodyInfo.Publish({1, {1400.0f, 520.0f}, {180.0f, 580.0f}, false});
    model->bodyInfo.Publish({2, {10.0f, 10.0f}, {10.0f, 10.0f}, true});  // beyond the rectangles: ignored
    ASSERT_EQ(view->bodyRects.size(), 2u);
    auto& first = engine::ui::RectTransform::Of(view->bodyRects[0]->gameObject());
    EXPECT_EQ(first.sizeDelta(), glm::vec2(200.0f, 600.0f));
    EXPECT_EQ(first.anchoredPosition(), glm::vec2(300.0f, -500.0f)) << "from the container's top-left corner";
    EXPECT_EQ(view->bodyRects[0]->color(), glm::vec4(1.0f)) << "white when in the box";
    EXPECT_EQ(view->bodyRects[1]->color(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)) << "red otherwise";
    EXPECT_FLOAT_EQ(view->bodyRects[0]->borderWidth(), 6.0f);
    EXPECT_FLOAT_EQ(view->bodyRects[0]->radius(), 12.0f);
}

TEST_F(GameSetupViewTest, ACustomStepHidesTheHintRectanglesForGood) {
    auto model = Bind(false);
    model->setupStage = Stage::CustomMainSetupPostStep;
    EXPECT_EQ(Shown(), "");
    model->setupStage = Stage::Calibrating;
    EXPECT_EQ(Shown(), "boxes tips backdrop");
    for (const auto& rect : view->bodyRects) EXPECT_FALSE(rect->gameObject().activeSelf());
}

TEST_F(GameSetupViewTest, StabilisingFillsEveryBoxsPassIndicator) {
    auto model = Bind(false);
    model->setupStage = Stage::Stablizing;
    engine.RunFrames(1, 0.25);
    for (const auto& box : view->boxes) {
        EXPECT_GT(box->successIndicator->fillAmount(), 0.0f);
        EXPECT_LT(box->successIndicator->fillAmount(), 1.0f) << "the last fill is below 1";
    }
}

// Bad input: a model replaced during its countdown does not complete, and says so.
TEST_F(GameSetupViewTest, AModelThatGoesAwayDuringItsCountdownIsNotCompleted) {
    auto first = Bind(true);
    first->setupStage = Stage::Countdown;
    engine.RunFrames(4, 0.25);
    auto second = Bind(false);
    engine.RunFrames(16, 0.25);
    EXPECT_EQ(first->setupStage.Value(), Stage::Countdown);
    EXPECT_EQ(second->setupStage.Value(), Stage::Calibrating) << "the old countdown never touches the new model";
    EXPECT_TRUE(engine.log().Contains("the setup model went away during the countdown"));
    view->SetupBindings(nullptr);
    EXPECT_TRUE(engine.log().Contains("bound to no model"));
}

TEST_F(GameSetupViewTest, ScalerMatchesFollowTheScreenShape) {
    struct Case {
        const char* name;
        float ratio;
        float portrait;
        float landscape;
    };
    const Case cases[] = {
        {"21:9", 21.0f / 9.0f, 0.0f, 1.0f},
        {"16:9", 16.0f / 9.0f, 0.0f, 1.0f},
        {"4:3", 4.0f / 3.0f, 0.0f, 0.5f},
        {"9:19.5 phone", 9.0f / 19.5f, 1.0f, 0.5f},
        {"9:16", 9.0f / 16.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(GameSetupView::PortraitMatch(c.ratio), c.portrait);
        EXPECT_FLOAT_EQ(GameSetupView::LandscapeMatch(c.ratio), c.landscape);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
