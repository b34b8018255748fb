/*
 * Checks how a points controller turns level indices, deltas and absolute values into a running
 * score and passes it to the score controller of its side. Decorate wires a controller for each of
 * the two players and a third one, for Agent::Environment, that has no score controller and emits
 * to the others. SetUp adds its listener after the scene is built, so leftUpdates holds the
 * changes a test makes and not the initial points.
 */
#include "SessionFixture.h"

#include "gameruntime/sessions/PointsScoreController.h"

namespace Fizzmoor::Common {
namespace {

// Each side's points controller sits under the session controller, wired to that side.
class PointsScoreControllerTest : public SessionFixture {
protected:
    void Decorate(engine::Scene& scene, engine::GameObject& root) override {
        playerOne = &scene.CreateGameObject("PointsOne", &root).AddComponent<PointsScoreController>();
        playerOne->player = Agent::PlayerOne;
        playerOne->scoreController = left;
        playerOne->initialPoints = 3;
        playerOne->pointLevels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        playerTwo = &scene.CreateGameObject("PointsTwo", &root).AddComponent<PointsScoreController>();
        playerTwo->player = Agent::PlayerTwo;
        playerTwo->scoreController = right;
        auto& elsewhere = scene.CreateGameObject("Bonus");
        bonus = &elsewhere.AddComponent<PointsScoreController>();
        bonus->player = Agent::Environment;
        bonus->initialPoints = 4;
    }

    void SetUp() override {
        SessionFixture::SetUp();
        BuildScene();
        left->scoreUpdated.Add([this](int value, int delta) { leftUpdates.emplace_back(value, delta); });
    }

    PointsScoreController* playerOne = nullptr;
    PointsScoreController* playerTwo = nullptr;
    PointsScoreController* bonus = nullptr;
    std::vector<std::pair<int, int>> leftUpdates;
};

TEST_F(PointsScoreControllerTest, CreationHandsInTheInitialPoints) {
    ASSERT_TRUE(playerOne->score);
    EXPECT_EQ(playerOne->score->value(), 3);
    EXPECT_EQ(playerOne->score->playerIndex(), 0);
    EXPECT_FALSE(playerOne->score->shouldAnimateDelta());
    EXPECT_EQ(left->score(), 3);
    EXPECT_EQ(playerTwo->score->playerIndex(), 1);
    EXPECT_EQ(playerOne->GetAgentObjectLabelEquivalent(), ObjectLabel::Key::PlayerOne);
    EXPECT_EQ(bonus->GetAgentObjectLabelEquivalent(), ObjectLabel::Key::PlayerTwo);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, "no score controller set"), 1) << "the bonus has none";
}

// Levels are looked up by zero-based index and added to the score: index 2 is level 3, so 3
// becomes 6 with delta 3. Index 10 is one past the ten levels, so it logs an error and sends no
// update.
TEST_F(PointsScoreControllerTest, PointLevelsDeltasAndSetPoints) {
    playerOne->UpdatePointsByIndex(2);
    playerOne->UpdatePointsByIndex(10);
    playerOne->UpdatePointsByDelta(-1);
    playerOne->SetPoints(20);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Requested point level 10 exceeds defined range."), 1);
    // SetPoints keeps the last change, so its report carries the old delta.
    EXPECT_EQ(leftUpdates, (std::vector<std::pair<int, int>>{{6, 3}, {5, -1}, {20, -1}}));
    EXPECT_EQ(playerOne->GetPointLevels().size(), 10u);
}

// The emitted amount is the argument times the bonus's own 4 points, added to what the target has:
// 2 * 4 takes player two from 0 to 8, and -1 * 4 takes player one from 3 to -1, so a score may go
// below zero.
TEST_F(PointsScoreControllerTest, EmitsItsPointsToThePlayersController) {
    bonus->EmitValueToPlayerTwoScoreController(2);
    EXPECT_EQ(playerTwo->score->value(), 8);
    EXPECT_EQ(right->score(), 8);
    bonus->EmitValueToPlayerOneScoreController(-1);
    EXPECT_EQ(playerOne->score->value(), -1);
}

TEST_F(PointsScoreControllerTest, EmittingWithoutPeersWarns) {
    engine::Destroy(playerTwo);
    engine.RunFrames(1);
    bonus->EmitValueToPlayerTwoScoreController(1);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning,
                                 "Cannot find PointsScoreControllers matching PlayerTwo in scene. SessionController "
                                 "will not function"),
              1);
    // With the session controller gone the emit ends in a warning, and player one, whose points
    // controller still exists, keeps its 3.
    engine::Destroy(controller);
    engine.RunFrames(1);
    bonus->EmitValueToPlayerOneScoreController(1);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, "No score controller in scene. "), 1);
    EXPECT_EQ(playerOne->score->value(), 3);
}

}  // namespace
}  // namespace Fizzmoor::Common
