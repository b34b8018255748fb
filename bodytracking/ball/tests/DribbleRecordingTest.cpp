#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/ball/DribbleDetectionEngine.h"
#include "bodytracking/ball/ObjectTrackingUtils.h"
#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"

using namespace Lumo;

namespace {

std::string PosesDir() {
    const char* root = std::getenv("JH_SOURCE_DIR");
    return std::string(root ? root : ".") + "/assets/poses/";
}

}  // namespace

// A ball under the pumping right hand: in the hand at the top of each stroke, five times the
// hand's travel below it at the bottom (the floor bounce). Flows, player attachment and dribbles
// run as in the ball and dribble engines.
TEST(DribbleRecordingTest, EachBounceUnderTheRightHandIsOneDribble) {
    const PoseRecording recording = PoseRecording::Load(PosesDir() + "one-player-dribbling.json");
    ASSERT_EQ(recording.numOfPlayers, 1);
    int top = 1 << 30;
    for (const auto& frame : recording.frames) top = std::min(top, frame.slots[0]->RightWrist().y);

    std::map<int, ObjectFlow> flows;
    std::int32_t flowsCreated = 0;
    DribbleDetectionEngine engine(nullptr);
    std::vector<Dribble> dribbles;
    engine.captureDribble.Add([&](const Dribble& dribble) { dribbles.push_back(dribble); });
    int strokes = 0;
    int previousY = 0;
    bool falling = false;
    for (std::size_t i = 0; i < recording.frames.size(); ++i) {
        const double t = recording.frames[i].frameTime;
        const auto detection = recording.MakeDetection(i, t);
        const PoseNode& wrist = detection->GetPlayerPose(0)->pose->RightWrist();
        const double ballY = wrist.y + 6 + 5.0 * (wrist.y - top);
        const ObjectDetection ball{cv::Rect2d(wrist.x - 5, ballY - 5, 10, 10), 0.9};
        ObjectTrackingUtils::UpdateObjectFlow(flows, ObjectDetectionResult{{ball}}, flowsCreated, t);
        for (auto& [id, flow] : flows) flow.AttachPlayerInfoIfPossible(t, detection.get());
        engine.Process(flows, t);
        // Strokes: a fall of the hand that turns into a rise.
        if (i > 0 && wrist.y > previousY) falling = true;
        if (i > 0 && wrist.y < previousY && falling) {
            ++strokes;
            falling = false;
        }
        previousY = wrist.y;
    }
    EXPECT_EQ(flowsCreated, 1) << "one ball, followed all along";
    ASSERT_GE(strokes, 12);
    // Every bounce but the ones of the ramps at either end is seen.
    EXPECT_GE(static_cast<int>(dribbles.size()), strokes - 2);
    EXPECT_LE(static_cast<int>(dribbles.size()), strokes);
    for (std::size_t k = 0; k < dribbles.size(); ++k) {
        EXPECT_EQ(dribbles[k].state, DribbleDetectionState::Done);
        EXPECT_EQ(dribbles[k].playerIndex, 0);
        // The player's right hand, reversed into the mirrored view's left.
        EXPECT_EQ(dribbles[k].type, DribbleType::Left) << k;
        EXPECT_GT(dribbles[k].leftDroppingProb, 0.7);
        EXPECT_DOUBLE_EQ(dribbles[k].avgBallSize, 10);
        if (k > 0) {
            EXPECT_GT(dribbles[k].id, dribbles[k - 1].id);
        }
    }
    EXPECT_EQ(engine.dribbleCount, static_cast<int>(dribbles.size()));
}
