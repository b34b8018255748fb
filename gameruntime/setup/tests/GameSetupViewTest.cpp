#include "gameruntime/setup/GameSetupView.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "foundation/localisation/LocalizedStringKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
    EXPECT_FALSE(view->OnBackPressed()) << "the back key does not close the setup";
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
