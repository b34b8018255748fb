/*
 * Drives one player's score controller in a small scene and checks what reaches the listener, the
 * scoreboard label and the floating change labels. A test typically gives a score object a delta,
 * hands it to the controller and runs frames so that labels can start, rise and vanish. The last
 * test calls the scoreboard directly.
 */
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/BazaarScoreChange.h"
#include "gameruntime/scores/MoneyScore.h"
#include "gameruntime/scores/PointsScore.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// One player side: a controller with a scoreboard and a change-label template, as a scene wires it.
class BazaarPartyScoreControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            auto& boardObject = scene.CreateGameObject("Scoreboard");
            board = &boardObject.AddComponent<Scoreboard>();
            label = &scene.CreateGameObject("ScoreLabel", &boardObject).AddComponent<engine::ui::Text>();
            board->scoreLabel = label;
            controller = &scene.CreateGameObject("LeftScoreController").AddComponent<BazaarPartyScoreController>();
            controller->scoreboard = board;
            // Given as a building function, so the scene holds no change label until the
            // controller makes one, and Labels() starts out empty.
            controller->scoreChangeTemplate = engine::Prefab{"ScoreChange", [](engine::GameObject& root) {
                auto& change = root.AddComponent<BazaarScoreChange>();
                change.scoreLabel = &engine::GameObject::Create("Text", &root).AddComponent<engine::ui::Text>();
            }};
            // Records every report in order as (value, delta), which lets the tests check both the
            // numbers and how many reports came.
            controller->scoreUpdated.Add([this](int value, int delta) { updates.emplace_back(value, delta); });
        });
    }

    // Searches afresh on each call, so a destroyed label drops out of the result.
    std::vector<BazaarScoreChange*> Labels() { return engine.scenes().FindAll<BazaarScoreChange>(true); }

    engine::testing::TestEngine engine;
    Scoreboard* board = nullptr;
    engine::ui::Text* label = nullptr;
    BazaarPartyScoreController* controller = nullptr;
    std::vector<std::pair<int, int>> updates;
};

TEST_F(BazaarPartyScoreControllerTest, UpdateReportsShowsAndFloatsAChangeLabel) {
    // Index 1 is player two, whose colour is expected below. The delta of 5 on a new score makes
    // value and lastDelta both 5, hence the pair {5, 5}.
    auto score = std::make_shared<PointsScore>(1, true);
    score->UpdateValueByDelta(5);
    controller->UpdateScore(score, glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{5, 5}}));
    EXPECT_EQ(controller->score(), 5);
    EXPECT_EQ(label->text(), "5");

    auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    BazaarScoreChange* change = labels[0];
    EXPECT_EQ(change->transform().position(), glm::vec3(2.0f, 3.0f, 0.0f));
    engine.RunFrames(1);
    EXPECT_EQ(change->scoreLabel->text(), "5");
    EXPECT_EQ(change->scoreLabel->color(), change->player2PositiveScoreColor) << "player two's colour";

    engine.RunFrames(60, 1.0 / 60.0);  // about 1 s in: rising, out-cubic is past half way
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_GT(change->transform().position().y, 3.0f + BazaarScoreChange::kRise / 2.0f);
    // With the 60 frames above this makes 122 frames of 1/60 s, about 2.03 s.
    engine.RunFrames(62, 1.0 / 60.0);
    EXPECT_TRUE(Labels().empty()) << "destroyed once it has risen";
}

TEST_F(BazaarPartyScoreControllerTest, LabelsNeedAPositionAnAnimatingScoreAndAChange) {
    struct Case {
        const char* name;
        bool animate;
        bool withPosition;
        int delta;
        // Labels left after two frames, by which time one with nothing to show has removed itself.
        size_t labelsAfterStart;
    };
    // Each of the first three rows takes away one condition and expects no label; the last meets
    // them all with a negative delta.
    const Case cases[] = {
        {"no position", true, false, 4, 0},
        {"score does not animate", false, true, 4, 0},
        {"a change of 0 destroys itself at once", true, true, 0, 0},
        {"a loss is shown", true, true, -4, 1},
    };
    // The cases share one controller and scene, so each has to end without labels or the next
    // count would be off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = std::make_shared<MoneyScore>(0, c.animate);
        score->UpdateValueByDelta(c.delta);
        // The optional type is spelled out because a vec2 and nullopt have no common type for the
        // conditional.
        controller->UpdateScore(score, c.withPosition ? std::optional<glm::vec2>(glm::vec2(1, 1)) : std::nullopt);
        engine.RunFrames(2);
        auto labels = Labels();
        EXPECT_EQ(labels.size(), c.labelsAfterStart);
        if (c.labelsAfterStart == 1) {
            EXPECT_EQ(labels[0]->scoreLabel->text(), "-$4");
            EXPECT_EQ(labels[0]->scoreLabel->color(), labels[0]->negativeScoreColor);
        }
        engine.RunFrames(150);
        EXPECT_TRUE(Labels().empty());
    }
}

TEST_F(BazaarPartyScoreControllerTest, SetScoreReportsNoChangeAndNeverMakesALabel) {
    // This score may animate and has a change of 7, so the missing label is down to SetScore
    // itself.
    auto score = std::make_shared<PointsScore>(0, true);
    score->UpdateValueByDelta(7);
    controller->SetScore(score, false);
    EXPECT_EQ(label->text(), "") << "without updateUI the scoreboard is left alone";
    controller->SetScore(score, true);
    EXPECT_EQ(label->text(), "7");
    // Both calls report, with and without updateUI, and both give a delta of 0 although the
    // score's own lastDelta is 7.
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{7, 0}, {7, 0}}));
    EXPECT_TRUE(Labels().empty());
}

TEST_F(BazaarPartyScoreControllerTest, AfterTheEndOnlyASilentSetScoreGetsThrough) {
    EXPECT_EQ(controller->score(), 0) << "answers 0 before any score is handed in";
    auto score = std::make_shared<PointsScore>(0, true);
    score->UpdateValueByDelta(3);
    controller->SetScore(score, true);
    controller->SetGameEnded();
    // Drops the {3, 0} reported by the SetScore above, so the list holds only what gets through
    // after the end.
    updates.clear();

    // A second object, so that score() still answering 3 shows the refused one was not taken over.
    auto later = std::make_shared<PointsScore>(0, true);
    later->UpdateValueByDelta(9);
    controller->UpdateScore(later, glm::vec2(0, 0));
    controller->SetScore(later, true);
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(controller->score(), 3);
    EXPECT_EQ(label->text(), "3");

    // With updateUI false the value and the listener move on to 9 while the scoreboard keeps
    // showing "3".
    controller->SetScore(later, false);
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_EQ(controller->score(), 9);
    EXPECT_EQ(label->text(), "3");
    EXPECT_TRUE(Labels().empty());
}

TEST_F(BazaarPartyScoreControllerTest, ScoreboardPunchesWhenAnimatedAndIgnoresNoText) {
    // Asks for animation as well, to show that a missing text leaves the label untouched either
    // way.
    board->UpdateScore(std::nullopt, true);
    EXPECT_EQ(label->text(), "");
    board->UpdateScore("12", true);
    EXPECT_EQ(label->text(), "12");
    engine.RunFrames(3);
    EXPECT_NE(label->transform().localScale(), glm::vec3(1.0f)) << "punching";
    engine.RunFrames(30);
    // The 30 further frames have to outlast the 0.2 s punch; its completion callback then sets the
    // scale to exactly 1, which is why an exact comparison works.
    EXPECT_EQ(label->transform().localScale(), glm::vec3(1.0f));
}

}  // namespace
}  // namespace Fizzmoor::Common
