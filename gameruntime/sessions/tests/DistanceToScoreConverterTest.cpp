/*
 * Tests that an object's position between two points becomes a score from 0 to 100, passed on to
 * the fixture's left score controller. The track runs from x 0 to x 10; a test moves the object,
 * runs some frames and reads the score. Reaching the end fixes the score and reports it once.
 */
#include "SessionFixture.h"

#include "gameruntime/sessions/DistanceToScoreConverter.h"

namespace Fizzmoor::Common {
namespace {

class DistanceToScoreConverterTest : public SessionFixture {
protected:
    void Decorate(engine::Scene& scene, engine::GameObject& root) override {
        points = &scene.CreateGameObject("Points", &root).AddComponent<PointsScoreController>();
        points->scoreController = left;
        auto& mover = scene.CreateGameObject("Mover");
        mover.transform().SetPosition(startAt);
        converter = &mover.AddComponent<DistanceToScoreConverter>();
        converter->startPoint = {0, 0, 0};
        converter->endPoint = {10, 0, 0};
        converter->pointsScoreController = points;
        // Collects each report, so that a second one would show as an extra element.
        converter->didReachEndScore.Add([this](int score) { reached.push_back(score); });
    }

    glm::vec3 startAt{0, 0, 0};
    PointsScoreController* points = nullptr;
    DistanceToScoreConverter* converter = nullptr;
    std::vector<int> reached;
};

TEST_F(DistanceToScoreConverterTest, ScoresAlongTheTrackAndStopsAtTheEnd) {
    BuildScene();
    engine.RunFrames(5);
    EXPECT_EQ(converter->currentScore, 0) << "at the start point";
    struct Step {
        glm::vec3 position;
        int score;
    };
    // The track is 10 long, so x 2.5 gives 25 and x 3.339 gives 33.39, cut to 33. The order
    // matters: after x 12 the converter is done, so the last step keeps 100 where x 5 would
    // otherwise give 50.
    const Step steps[] = {
        {{2.5f, 0, 0}, 25},
        {{-4, 0, 0}, 0},      // clamped to the track
        {{3.339f, 5, 0}, 33}, // y clamped, truncated toward zero
        {{12, 0, 0}, 100},    // the end: done
        {{5, 0, 0}, 100},     // no further updates
    };
    for (const Step& step : steps) {
        converter->transform().SetPosition(step.position);
        engine.RunFrames(5);
        EXPECT_EQ(converter->currentScore, step.score) << step.position.x;
        EXPECT_EQ(left->score(), step.score);
    }
    EXPECT_TRUE(converter->isDone);
    EXPECT_EQ(reached, std::vector<int>{100});
}

TEST_F(DistanceToScoreConverterTest, AZeroLengthTrackCountsAsReached) {
    BuildScene();
    converter->endPoint = converter->startPoint;
    // Started again by hand because the end point changed after the scene was built. With both
    // points equal there is no length to divide by, and the full score is expected.
    converter->OnStarted();
    engine.RunFrames(5);
    EXPECT_TRUE(converter->isDone);
    EXPECT_EQ(converter->currentScore, 100);
}

TEST_F(DistanceToScoreConverterTest, WithoutAPointsControllerItLogsAndStillTracks) {
    BuildScene();
    engine::Destroy(points);
    // Gives the destruction a frame to take effect before the converter starts again and looks for
    // the controller.
    engine.RunFrames(1);
    converter->OnStarted();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Mover: no points score controller"), 1);
    converter->transform().SetPosition({5, 0, 0});
    engine.RunFrames(5);
    // Half of the track gives 50, kept in the converter although nothing displays it.
    EXPECT_EQ(converter->currentScore, 50);
}

}  // namespace
}  // namespace Fizzmoor::Common
