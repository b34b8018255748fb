/*
 * Replays recorded poses into a fitness trigger and checks how many squats or jumps it counts for
 * its own player. Make builds a scene with one trigger, and Play feeds it each recorded frame
 * directly, so time comes from the recording and no engine frames are needed. Moves are counted
 * both by the event and by the trigger's own field, and the two must agree.
 */
#include "minigames/common/FitnessMoveTrigger.h"

#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Fizzmoor::Common {
namespace {

// Without JH_SOURCE_DIR the path is relative to the working directory, so the tests then have to
// run from the source root. The null check matters because a std::string cannot be built from a
// null pointer.
std::string Poses(const std::string& file) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    return std::string(root ? root : ".") + "/assets/poses/" + file;
}

class FitnessMoveTriggerTest : public ::testing::Test {
protected:
    FitnessMoveTrigger& Make(Lumo::FitnessMoveType type, int player) {
        FitnessMoveTrigger* made = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            made = &scene.CreateGameObject("Trigger").AddComponent<FitnessMoveTrigger>();
            made->moveType = type;
            made->playerIndex = player;
        });
        return *made;
    }

    // Plays `loops` passes of the recording into the trigger; answers the moves raised.
    int Play(FitnessMoveTrigger& trigger, const std::string& file, int loops = 1) {
        int raised = 0;
        // Call Play once for each trigger: the handler refers to this call's local counter, and
        // the trigger's own count would carry on from the last call while this one starts at 0.
        trigger.onMove.Add([&raised] { ++raised; });
        const Lumo::PoseRecording recording = Lumo::PoseRecording::Load(Poses(file));
        for (int loop = 0; loop < loops; ++loop) {
            for (size_t i = 0; i < recording.frames.size(); ++i) {
                // Each further pass is shifted by the whole duration so that time keeps rising. In
                // a 10 s recording, the frame at 0.5 s comes at 10.5 s on the second pass.
                trigger.HandlePoseDetection(*recording.MakeDetection(i, loop * recording.duration + recording.frames[i].frameTime));
            }
        }
        EXPECT_EQ(trigger.moves, raised);
        return raised;
    }

    engine::testing::TestEngine engine;
};

TEST_F(FitnessMoveTriggerTest, CountsTheMovesOfItsOwnPlayerOnly) {
    struct Case {
        const char* file;
        Lumo::FitnessMoveType type;
        int player;
        int moves;
    };
    // Two passes of each recording: 5 squats in one, 2 jumps a player in the other.
    for (const Case& c : {Case{"one-player-squats.json", Lumo::FitnessMoveType::Squat, 0, 10},
                          Case{"one-player-squats.json", Lumo::FitnessMoveType::Squat, 1, 0},
                          Case{"one-player-standing.json", Lumo::FitnessMoveType::Squat, 0, 0},
                          Case{"two-players-jumping.json", Lumo::FitnessMoveType::Jump, 1, 4},
                          Case{"one-player-standing.json", Lumo::FitnessMoveType::Jump, 0, 0}}) {
        // A new trigger for each case, so that no count or half-finished move carries over.
        FitnessMoveTrigger& trigger = Make(c.type, c.player);
        EXPECT_EQ(Play(trigger, c.file, 2), c.moves) << c.file << " player " << c.player;
    }
}

TEST_F(FitnessMoveTriggerTest, WithoutADetectionManagerItSaysSoAndStillCountsWhatItIsGiven) {
    FitnessMoveTrigger& trigger = Make(Lumo::FitnessMoveType::Squat, 0);
    // The missing manager is reported while this frame runs; the message ends with the name of the
    // object, "Trigger".
    engine.RunFrames(1);
    EXPECT_EQ(engine.log().Count("FitnessMoveTrigger: no detection manager on Trigger"), 1);
    EXPECT_EQ(Play(trigger, "one-player-squats.json"), 5);
}

}  // namespace
}  // namespace Fizzmoor::Common
