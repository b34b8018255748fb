/*
 * Tests how a score change travels from the ScoreController to what the player sees: the board's
 * text, the punch animations and background colour when a record is passed, and the short-lived
 * pop-up objects. The fixture wires one controller to one board, and the tests then call the
 * controller or the board directly. Animations are observed through the tweens that target an
 * object, and time passes through RunFrames. A state that a test has already checked is reset or
 * left to run out before the next step, so that each expectation sees just its own change.
 */
#include "engine/anim/TweenManager.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameruntime/ui/PopScore.h"
#include "gameruntime/ui/PopText.h"
#include "gameruntime/ui/ScoreController.h"
#include "gameruntime/scores/Scoreboard.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;
using engine::testing::TestEngine;

// Has to differ from the record colour and from the green used below, so that a background left
// alone can be told from a recoloured one.
const glm::vec4 kPlain{0.5f, 0.5f, 0.5f, 1.0f};

// A scene with a board, its label and background as children, and a HUD whose controller reports
// to that board. The pointers are borrowed from the scene that `test` holds.
class ScoreboardTest : public ::testing::Test {
protected:
    ScoreboardTest() {
        test.LoadScene([this](engine::Scene& scene) {
            GameObject& boardObject = scene.CreateGameObject("Scoreboard");
            labelObject = &scene.CreateGameObject("Label", &boardObject);
            backgroundObject = &scene.CreateGameObject("Background", &boardObject);
            board = &boardObject.AddComponent<Scoreboard>();
            label = &labelObject->AddComponent<engine::ui::Text>();
            background = &backgroundObject->AddComponent<engine::ui::Image>();
            background->SetColor(kPlain);
            board->scoreLabel = label;
            board->background = background;
            GameObject& hud = scene.CreateGameObject("Hud");
            hud.SetTag(ScoreController::kTag);
            controller = &hud.AddComponent<ScoreController>();
            controller->scoreboard = board;
        });
        // One frame lets the components start before a test calls them.
        test.RunFrames(1);
    }

    // A punch counts as running while a tween targets the object, so this turns false by itself
    // once the animation is over.
    bool LabelPunching() const { return !engine::TweenManager::Current().OfTarget(labelObject).empty(); }
    bool BackgroundPunching() const { return !engine::TweenManager::Current().OfTarget(backgroundObject).empty(); }

    TestEngine test;
    GameObject* labelObject = nullptr;
    GameObject* backgroundObject = nullptr;
    Scoreboard* board = nullptr;
    engine::ui::Text* label = nullptr;
    engine::ui::Image* background = nullptr;
    ScoreController* controller = nullptr;
};

TEST_F(ScoreboardTest, PersonalRecordPassCelebratesOnceThenOnlyPunches) {
    // The record arrives as a float and is kept as a whole number: 99.6 becomes 100, the threshold
    // for the steps below.
    controller->UpdatePersonalRecord(99.6f);
    ASSERT_EQ(controller->personalRecord, 100);
    controller->UpdateScore(90);
    EXPECT_FALSE(LabelPunching());  // below the record
    EXPECT_EQ(background->color(), kPlain);

    controller->UpdateScore(20);  // 90 -> 110 passes 100
    EXPECT_EQ(label->text(), "110");
    EXPECT_TRUE(LabelPunching());
    EXPECT_TRUE(BackgroundPunching());
    EXPECT_EQ(background->color(), Scoreboard::kBreakRecordColor);

    test.RunFrames(30);  // punches over: label back to scale 1
    EXPECT_FALSE(LabelPunching());
    EXPECT_EQ(labelObject->transform().localScale(), glm::vec3(1.0f));
    // Back to the plain colour, so that a second celebration would show as a fresh recolour.
    background->SetColor(kPlain);

    controller->UpdateScore(10);  // 110 -> 120: above the record, already passed
    EXPECT_EQ(label->text(), "120");
    EXPECT_TRUE(LabelPunching());
    EXPECT_FALSE(BackgroundPunching());
    EXPECT_EQ(background->color(), kPlain);

    // Lets the punch from the last gain run out; otherwise its tween would be mistaken for one
    // started by the loss.
    test.RunFrames(30);
    controller->UpdateScore(-5);  // a loss never animates
    EXPECT_FALSE(LabelPunching());
    EXPECT_EQ(label->text(), "115");
}

TEST_F(ScoreboardTest, WithoutRecordNothingAnimatesAndEveryChangeIsReported) {
    std::vector<std::pair<int, int>> updates;
    std::vector<int> deltas;
    // The two notifications differ in content: scoreUpdated carries the new total and the change,
    // onScoreUpdated just the change.
    controller->scoreUpdated.Add([&](int score, int delta) { updates.emplace_back(score, delta); });
    controller->onScoreUpdated.Subscribe([&](const int& delta) { deltas.push_back(delta); });
    controller->UpdateScore(500);
    controller->UpdateScore(-20);
    EXPECT_FALSE(LabelPunching());
    EXPECT_EQ(label->text(), "480");
    // The previous score is the total before the latest change: 500 before -20 gave 480.
    EXPECT_EQ(controller->prevScore, 500);
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{500, 500}, {480, -20}}));
    EXPECT_EQ(deltas, (std::vector<int>{500, -20}));
}

TEST_F(ScoreboardTest, NoTextChangesNothingAndColourFollowsText) {
    label->SetText("7");
    // A missing text outweighs the request to animate: the label keeps its old text and no punch
    // starts.
    board->UpdateScore(std::nullopt, true);
    EXPECT_EQ(label->text(), "7");
    EXPECT_FALSE(LabelPunching());
    const glm::vec4 green{0.0f, 1.0f, 0.0f, 1.0f};
    board->UpdateScoreAndBackgroundColor(std::string("8"), green);
    EXPECT_EQ(label->text(), "8");
    EXPECT_EQ(background->color(), green);
    EXPECT_FALSE(LabelPunching());
}

// A pop-score template: the label is a child, found by the config's PopScore.
engine::Prefab PopScoreTemplate() {
    // Builds the object afresh at each instantiation and links the label itself, so the test can
    // read the text through the PopScore it finds.
    return engine::Prefab{"PopScore", [](GameObject& root) {
                              GameObject& text = GameObject::Create("Text", &root);
                              root.AddComponent<PopScore>().scoreLabel = &text.AddComponent<engine::ui::Text>();
                          }};
}

TEST_F(ScoreboardTest, PopScoreShowsSignedScoreDriftsUpAndEnds) {
    struct Case {
        int displayScore;
        std::optional<glm::vec4> overrideColor;
        const char* text;
        glm::vec4 color;
    };
    const glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const glm::vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
    const glm::vec4 blue{0.0f, 0.0f, 1.0f, 1.0f};
    // The sign decides text and default colour: a gain gets a plus and white, while zero has no
    // sign and shares red with losses. The last row shows that an override replaces the white of a
    // gain.
    const Case cases[] = {{5, std::nullopt, "+5", white}, {0, std::nullopt, "0", red}, {-3, std::nullopt, "-3", red},
                          {4, blue, "+4", blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The score changes by 1 in each case while the pop-up shows displayScore, which proves
        // that the two numbers are independent.
        controller->UpdateScore(1, ScoreController::PopScoreConfig{PopScoreTemplate(), c.displayScore,
                                                                   {2.0f, 3.0f, 0.0f}, c.overrideColor});
        test.RunFrames(1);
        std::vector<PopScore*> pops;
        for (PopScore* pop : test.scenes().FindAll<PopScore>(true)) {
            // An object already marked for destruction can still be found in the scene, so it is
            // left out of the count.
            if (!pop->gameObject().IsDestroying()) pops.push_back(pop);
        }
        ASSERT_EQ(pops.size(), 1u);
        PopScore* pop = pops[0];
        EXPECT_EQ(pop->scoreLabel->text(), c.text);
        EXPECT_EQ(pop->scoreLabel->color(), c.color);
        // A Ref turns empty when its object is destroyed, which makes the last check possible; the
        // raw `pop` must not be used by then.
        engine::Ref<GameObject> popObject = &pop->gameObject();
        test.RunFrames(60);  // 1 s of the 2 s drift: above the start, below start + 2
        float y = popObject->transform().position().y;
        EXPECT_GT(y, 3.0f);
        EXPECT_LT(y, 5.0f);
        // With the earlier frames this makes 131, about 2.2 s at 60 frames a second, past the 2 s
        // drift.
        test.RunFrames(70);
        EXPECT_FALSE(popObject) << "destroyed after the drift";
    }
}

TEST(PopTextTest, ShowsItsTextAndEnds) {
    TestEngine test;
    PopText* pop = nullptr;
    engine::ui::Text* text = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        GameObject& root = scene.CreateGameObject("PopText");
        text = &scene.CreateGameObject("Text", &root).AddComponent<engine::ui::Text>();
        pop = &root.AddComponent<PopText>();
        // The text component is not handed over, so PopText has to find it among its children.
        pop->text = "Nice!";
    });
    engine::Ref<GameObject> object = &pop->gameObject();
    test.RunFrames(1);
    EXPECT_EQ(text->text(), "Nice!");
    test.RunFrames(130);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace Fizzmoor::Common
