/*
 * Feeds made-up pose frames to MinigameTrackingValues and checks the analytics properties it
 * derives from them. Person, Player and Frame build the input; OnPoseDetected adds up the counts
 * frame by frame, OnEndGame brings the scores and the end time, and GetAnalyticsProperties turns
 * it all into texts. The first test fixes names, order and arithmetic, the second the case of zero
 * divisors, the third the limits of the duration buckets.
 */
#include "gameruntime/core/MinigameTrackingValues.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using Lumo::Pose;

// The defaults describe a fully detected player, so a test names just the leading fields that
// differ; Player({}) is one at 10 pixels per inch.
struct Person {
    double pixelsPerInch = 10.0;
    bool head = true;
    bool chest = true;
    bool leftHip = true;
    bool rightHip = true;
};

// Sets only the four nodes below; the others keep the state that Pose gives them.
std::shared_ptr<Lumo::PlayerPose> Player(const Person& person) {
    auto pose = std::make_shared<Pose>();
    pose->pixelsPerInch = person.pixelsPerInch;
    pose->nodes[Pose::kNoseNodeIndex]->isDetected = person.head;
    pose->nodes[Pose::kChestNodeIndex]->isDetected = person.chest;
    pose->nodes[Pose::kLeftHipNodeIndex]->isDetected = person.leftHip;
    pose->nodes[Pose::kRightHipNodeIndex]->isDetected = person.rightHip;
    auto player = std::make_shared<Lumo::PlayerPose>();
    player->pose = pose;
    return player;
}

// Slots in order; a null entry is an empty slot.
Lumo::PoseDetection Frame(std::vector<std::shared_ptr<Lumo::PlayerPose>> slots) {
    Lumo::PoseDetection detection;
    detection.playerPoseByPlayerIndex = std::move(slots);
    return detection;
}

// ordered_json keeps the order of insertion, so this is the order in which the properties were
// added.
std::vector<std::string> Keys(const nlohmann::ordered_json& json) {
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST(MinigameTrackingValuesTest, EndRecordHasTheTwentyThreePropertiesInOrderAsTexts) {
    // The start time is 100 and the end below 140, which makes the duration of 40 that the rates
    // per second divide by.
    MinigameTrackingValues values(GameId::CopyCat, MetagameType::QuickMatch, 100.0f);
    // The second player lacks the chest and the right hip. That takes the frame out of both the
    // chest and the hip count, so those rates are 1 of 2 pose frames, 0.5; one hip isn't enough.
    values.OnPoseDetected(Frame({Player({20.0}), Player({10.0, true, false, true, false})}));  // 2 players
    values.OnPoseDetected(Frame({Player({30.0}), Player({20.0}), Player({})}));            // 3 players
    values.OnPoseDetected(Frame({Player({})}));                                             // slot 0 only
    // Counts towards totalFrames but not as a frame with at least one player, since slot 0 is
    // empty. That count is therefore 3 of 4.
    values.OnPoseDetected(Frame({nullptr, Player({})}));                                    // slot 1 only
    values.OnEndGame(true, 3, 5, 140.0f);
    nlohmann::ordered_json json = values.GetAnalyticsProperties().json();
    EXPECT_EQ(Keys(json), (std::vector<std::string>{
                              "gameId", "totalFrames", "detectedFramesWithAtLeastOnePlayer",
                              "detectedFramesWithTwoPlayers", "detectedFramesWithMoreThanTwoPlayers", "gameDuration",
                              "isEndedByStopButton", "avgPosePixelsPerInch", "overall2PoseRate",
                              "overallGreater2PoseRate", "overallHeadDetectedRate", "overallChestDetectedRate",
                              "overallHipDetectedRate", "totalPoseFrames", "poseFramePerSecond", "framePerSecond",
                              "singlePoseDetectedRate", "twoPoseDetectedRate", "twoOrMorePoseDetectedRate",
                              "player1Score", "player2Score", "metagameType", "durationBucket"}));
    // Pose frames are those with two players or more, here the first two. They are the divisor of
    // the "overall" rates and give 2 / 40 = 0.05 a second. framePerSecond uses the 3 frames with
    // slot 0 filled, 3 / 40 = 0.075, and singlePoseDetectedRate is 3 / 4. The pixel average takes
    // slots 0 and 1 of the pose frames, so the third player in the second frame has no part in it.
    nlohmann::ordered_json expected = {
        {"gameId", "CopyCat"},
        {"totalFrames", "4"},
        {"detectedFramesWithAtLeastOnePlayer", "3"},
        {"detectedFramesWithTwoPlayers", "1"},
        {"detectedFramesWithMoreThanTwoPlayers", "1"},
        {"gameDuration", "40"},
        {"isEndedByStopButton", "True"},
        {"avgPosePixelsPerInch", "20"},  // ((20 + 10) / 2 + (30 + 20) / 2) / 2
        {"overall2PoseRate", "0.5"},
        {"overallGreater2PoseRate", "0.5"},
        {"overallHeadDetectedRate", "1"},
        {"overallChestDetectedRate", "0.5"},
        {"overallHipDetectedRate", "0.5"},
        {"totalPoseFrames", "2"},
        {"poseFramePerSecond", "0.05"},
        {"framePerSecond", "0.075"},
        {"singlePoseDetectedRate", "0.75"},
        {"twoPoseDetectedRate", "0.25"},
        {"twoOrMorePoseDetectedRate", "0.25"},
        {"player1Score", "3"},
        {"player2Score", "5"},
        {"metagameType", "QuickMatch"},
        {"durationBucket", "10s - 1min"},
    };
    EXPECT_EQ(json, expected);
}

TEST(MinigameTrackingValuesTest, NoFramesAndZeroDurationGiveZeroRates) {
    // Start and end are both 5, so the duration is 0 as well as the frame count. Each quotient
    // below would divide by zero and must come out as the text "0", not as a NaN or an infinity.
    MinigameTrackingValues values(GameId::DeroRuri, MetagameType::Unknown, 5.0f);
    values.OnEndGame(false, 0, 0, 5.0f);
    nlohmann::ordered_json json = values.GetAnalyticsProperties().json();
    for (const char* key : {"totalFrames", "detectedFramesWithAtLeastOnePlayer", "avgPosePixelsPerInch",
                            "overall2PoseRate", "overallHipDetectedRate", "totalPoseFrames", "poseFramePerSecond",
                            "framePerSecond", "singlePoseDetectedRate", "twoOrMorePoseDetectedRate", "gameDuration"}) {
        EXPECT_EQ(json[key], "0") << key;
    }
    EXPECT_EQ(json["isEndedByStopButton"], "False");
    EXPECT_EQ(json["metagameType"], "Unknown");
    EXPECT_EQ(json["durationBucket"], "less than 10 seconds");
}

TEST(MinigameTrackingValuesTest, DurationBucketsIncludeTheirUpperBounds) {
    struct Case {
        float seconds;
        const char* bucket;
    };
    // A value right on a limit belongs to the lower bucket: 10 s is still "less than 10 seconds"
    // and 1200 s still "15 - 20min". Half a second more moves on to the next, as 10.5 and 1200.5
    // show.
    for (const Case& c : {Case{10.0f, "less than 10 seconds"}, Case{10.5f, "10s - 1min"}, Case{60.0f, "10s - 1min"},
                          Case{180.0f, "1 - 3min"}, Case{300.0f, "3 - 5min"}, Case{600.0f, "5 - 10min"},
                          Case{900.0f, "10 - 15min"}, Case{1200.0f, "15 - 20min"}, Case{1200.5f, ">= 20min"}}) {
        // Starts at 0, so the end time passed to OnEndGame is the duration itself. No pose is
        // needed, as the bucket depends on time alone.
        MinigameTrackingValues values(GameId::CopyCat, MetagameType::Demo, 0.0f);
        values.OnEndGame(false, 0, 0, c.seconds);
        EXPECT_EQ(values.durationBucket(), c.bucket) << c.seconds;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
