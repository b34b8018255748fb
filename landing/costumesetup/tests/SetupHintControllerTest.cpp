/*
 * Checks how the setup hints react to body poses, from the static node and timing helpers up to
 * whole scenes with two players. The two helper tests call plain functions with fixed tables. The
 * scene tests go through Start, which builds the scene and zeroes the clock, and then feed poses
 * frame by frame, through Run or a loop of their own. Silhouette changes are logged with their
 * times, so a test can compare both the order of the states and the seconds between them.
 */
#include "bodytracking/detection/PoseRecording.h"
#include "landing/costumesetup/PlayerHintBodyPartExtensions.h"
#include "landing/costumesetup/tests/CostumeSetupTestScene.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace Fizzmoor::Common {
namespace {

using namespace Fizzmoor::Common::testing;
using Part = BodyIndicatorBodyPart;
using Ext = PlayerHintBodyPartExtensions;
using Silhouette = SetupHintController::SilhouetteAnimationState;
constexpr double kSetupHintControllerDt = 1.0 / 30.0;

std::string Name(Silhouette state) { return SetupHintController::animationIdForState(state); }

TEST(PlayerHintBodyPartExtensionsTest, NodeGroupsAndRejectedValues) {
    // The node lists are compared as vectors, so their order is part of the contract: hips must
    // come back as 11, 8 and not 8, 11.
    const std::vector<std::pair<Part, std::vector<int32_t>>> table = {
        {Part::Head, {0}},          {Part::Chest, {1}},        {Part::LeftArm, {5, 6, 7}},
        {Part::RightArm, {2, 3, 4}}, {Part::Hips, {11, 8}},     {Part::LeftLeg, {11, 12}},
        {Part::RightLeg, {8, 9}},   {Part::Trunk, {0, 1, 11, 8}}, {Part::All, {0, 1, 5, 2, 6, 3, 7, 4, 11, 8, 12, 9}}};
    for (const auto& [part, nodes] : table) EXPECT_EQ(Ext::RequiredPoseNodeIndices(part), nodes) << static_cast<int>(part);
    // Equal addresses mean the list is stored once and handed out by reference, not rebuilt per
    // call.
    EXPECT_EQ(&Ext::RequiredPoseNodeIndices(Part::Hips), &Ext::RequiredPoseNodeIndices(Part::Hips));
    // The seven single parts together must give exactly the nodes of All. They list 14 nodes, but
    // each hip belongs both to Hips and to a leg, so the set shrinks to 12.
    std::set<int32_t> covered;
    for (Part part : {Part::Head, Part::Chest, Part::LeftArm, Part::RightArm, Part::Hips, Part::LeftLeg, Part::RightLeg}) {
        for (int32_t node : Ext::RequiredPoseNodeIndices(part)) covered.insert(node);
    }
    const auto& all = Ext::RequiredPoseNodeIndices(Part::All);
    EXPECT_EQ(covered, std::set<int32_t>(all.begin(), all.end()));
    for (int bad : {-1, 9}) {
        try {
            Ext::RequiredPoseNodeIndices(static_cast<Part>(bad));
            // Reached when the call returns normally; without it an accepted bad value would let
            // the test pass.
            ADD_FAILURE() << bad << " accepted";
        } catch (const std::out_of_range& error) {
            // The message has to name the parameter, so an out_of_range with some other text fails
            // here.
            EXPECT_NE(std::string(error.what()).find("bodyIndicatorBodyPart"), std::string::npos);
        }
        EXPECT_THROW(Ext::StringForHint(static_cast<Part>(bad)), std::out_of_range);
    }
}

TEST(PlayerHintBodyPartExtensionsTest, TimingTests) {
    // Hips are nodes 11 and 8; now is 10 s, window 0.15 s.
    struct Case {
        float left, right;
        bool within, notFor;
    };
    // The two answers are not opposites. With nodes last seen at 9.8 and 10.0 the ages are 0.2 s
    // and 0 s: not all are fresh and not all are stale, so both are false. A time of 0 stands for
    // never seen and counts as stale.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, false, true},     // never seen
        {9.9f, 9.95f, true, false},    // both fresh
        {9.85f, 10.0f, true, false},   // exactly at the window
        {9.8f, 10.0f, false, false},   // one stale, one fresh
        {9.8f, 0.0f, false, true},     // one stale, one never
        {9.0f, 9.5f, false, true},     // both stale
    };
    for (const Case& c : cases) {
        Ext::LastDetectedLookup lookup{{11, c.left}, {8, c.right}};
        EXPECT_EQ(Ext::AllNodesDetectedWithinNSeconds(Part::Hips, 10.0f, lookup, 0.15f), c.within) << c.left << " " << c.right;
        EXPECT_EQ(Ext::AllNodesNotDetectedForNSeconds(Part::Hips, 10.0f, lookup, 0.15f), c.notFor) << c.left << " " << c.right;
    }
    // Node 11 is fresh, so the check has to go on to node 8, which has no entry. A lookup must
    // hold an entry for the nodes of the part, even for those never seen.
    EXPECT_THROW(Ext::AllNodesDetectedWithinNSeconds(Part::Hips, 10.0f, {{11, 9.9f}}, 0.15f), std::out_of_range);
}

class SetupHintControllerTest : public LandingServicesFixture {
protected:
    void SetUp() override {
        LandingServicesFixture::SetUp();
        UseAppStrings();
    }

    // Runs `seconds` of frames, raising the poses that `poses` gives for each frame's time, and
    // records the silhouette and screen changes with their times.
    void Run(double seconds, const std::function<std::pair<std::shared_ptr<P>, std::shared_ptr<P>>(double)>& poses) {
        // Rounding instead of truncating keeps the frame count exact when the division falls just
        // short: 4.9 s gives 147 frames, not 146.
        const int frames = static_cast<int>(std::lround(seconds / kSetupHintControllerDt));
        for (int i = 0; i < frames; ++i) {
            // Taken before the frame runs, so a change is stamped with the start of the frame that
            // brought it. Start must have run first, or the times are not relative to the scene.
            const double now = engine::Time::time() - start;
            auto [one, two] = poses(now);
            scene.Raise(one, two);
            test->RunFrames(1, kSetupHintControllerDt);
            for (size_t p = 0; p < 2; ++p) {
                const Silhouette state = scene.hints[p]->state.Value();
                // A state is logged when it differs from the last one logged; the first frame
                // after the log is empty logs the current state, changed or not.
                if (states[p].empty() || states[p].back().first != Name(state)) states[p].emplace_back(Name(state), now);
            }
            // Keeps the first moment the view was Ready; later frames leave it alone.
            if (!screenReadyAt && scene.view->setupState.Value() == CostumeSetupState::Ready) screenReadyAt = now;
        }
    }
    void Start(std::vector<std::shared_ptr<const CostumeCollection>> collections = {GlovesAndKnees()}) {
        scene.Build(*test, std::move(collections));
        test->RunFrames(1, kSetupHintControllerDt);
        // Set after the first frame, so the time spent building and starting the scene does not
        // count in the measured seconds.
        start = engine::Time::time();
    }

    CostumeSetupScene scene;
    double start = 0.0;
    // Per player, the state names in order with the time each was first seen, in seconds since
    // start.
    std::array<std::vector<std::pair<std::string, double>>, 2> states;
    std::optional<double> screenReadyAt;
};

// Both players of the bundled recording stand in their halves; their knees are out of view for the
// first 5 s (they stand too close), so the silhouettes show Detected before Ready.
TEST_F(SetupHintControllerTest, TwoPlayerRecordingGoesNullBodyDetectedReadyThenTheScreenCountsDown) {
    // The variable gives the root that holds the assets; without it the recording is looked up
    // from the working directory.
    const char* source = std::getenv("JH_SOURCE_DIR");
    const Lumo::PoseRecording recording =
        Lumo::PoseRecording::Load(std::string(source ? source : ".") + "/assets/poses/two-players.json");
    // An empty recording would also make the modulo below divide by zero.
    ASSERT_FALSE(recording.frames.empty());
    size_t frame = 0;
    const int frames = static_cast<int>(std::lround(10.0 / kSetupHintControllerDt));
    for (int i = 0; i < frames; ++i) {
        const double now = engine::Time::time() - start;
        // The first iteration only builds the scene and resets the clock, so 299 of the 300 frames
        // carry a detection.
        if (i == 0) {
            Start();
            continue;
        }
        // The modulo starts the recording over when it is shorter than the run.
        auto detection = recording.MakeDetection(frame++ % recording.frames.size(), now);
        if (now < 5.0) {
            for (int slot = 0; slot < 2; ++slot) {
                auto playerPose = detection->GetPlayerPose(slot);
                ASSERT_TRUE(playerPose && playerPose->pose);
                // Hides just the knees and leaves the rest of the body, which is enough to show
                // Detected while keeping the player from becoming Ready.
                playerPose->pose->nodes[P::kLeftKneeNodeIndex]->isDetected = false;
                playerPose->pose->nodes[P::kRightKneeNodeIndex]->isDetected = false;
            }
        }
        scene.manager->capturePoseDetection.Invoke(detection);
        test->RunFrames(1, kSetupHintControllerDt);
        for (size_t p = 0; p < 2; ++p) {
            const std::string state = Name(scene.hints[p]->state.Value());
            if (states[p].empty() || states[p].back().first != state) states[p].emplace_back(state, now);
        }
        if (!screenReadyAt && scene.view->setupState.Value() == CostumeSetupState::Ready) screenReadyAt = now;
    }
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        std::string seen;
        for (const auto& [state, at] : states[p]) seen += state + "@" + std::to_string(at) + " ";
        // Must be an ASSERT, since the lines below index the second and third entries; the
        // collected history is printed if the count is off.
        ASSERT_EQ(states[p].size(), 3u) << seen;
        EXPECT_EQ(states[p][0].first, "nullbody");
        EXPECT_EQ(states[p][1].first, "detected");
        EXPECT_EQ(states[p][2].first, "ready");
        // The silhouette waits 2 s; dressed at 2 s + 0.25 (gloves) + 1.5 (knee pads) + 0.7 = 4.45 s;
        // Ready once the knees are back in view at 5 s.
        EXPECT_NEAR(states[p][1].second, 2.0, 2 * kSetupHintControllerDt);
        EXPECT_NEAR(states[p][2].second, 5.0, 2 * kSetupHintControllerDt);
        EXPECT_TRUE(scene.containers[p]->costumeReady.Value());
        EXPECT_EQ(scene.containers[p]->assignedCostumes.size(), 5u) << "tag, two gloves, two knee pads";
        EXPECT_TRUE(scene.view->isSilhouetteReadyForPlayer[p]->Value());
    }
    ASSERT_TRUE(screenReadyAt);
    // The view becomes Ready 4 s after the silhouettes do, at about 9 s, which the 10 s of frames
    // just cover. The tolerance is two frames, about 0.07 s.
    EXPECT_NEAR(*screenReadyAt, 5.0 + 4.0, 2 * kSetupHintControllerDt);
    EXPECT_FALSE(scene.hints[0]->gameObject().activeSelf()) << "the countdown hides the hints";
}

TEST_F(SetupHintControllerTest, HintNamesTheFirstMissingPartAfterFiveSecondsAtMostFourTimesASecond) {
    Start();
    // Both the left arm and the hips are missing; the bubble is expected to name the arm, so the
    // arm comes before the hips in the order.
    const std::set<int> noLeftArmNoHips{P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex, P::kLeftWristNodeIndex,
                                        P::kLeftHipNodeIndex, P::kRightHipNodeIndex};
    // Stops just short of the 5 s limit; the next run of 0.6 s carries the clock past it to 5.5 s.
    Run(4.9, [&](double) { return std::make_pair(Body(60, noLeftArmNoHips), Body(190)); });
    EXPECT_FALSE(scene.bubbles[0]->activeSelf()) << "no hint during the first 5 s";
    EXPECT_EQ(scene.hints[0]->bodyIndicatorLastShownTime, 0.0f);
    Run(0.6, [&](double) { return std::make_pair(Body(60, noLeftArmNoHips), Body(190)); });
    EXPECT_TRUE(scene.bubbles[0]->activeSelf());
    EXPECT_EQ(scene.bubbleTexts[0]->text(), "Show your left arm");
    // Head and left arm hidden: the head comes first in the order; the bubble is refreshed at most
    // every quarter second.
    const std::set<int> noHeadNoLeftArm{P::kNoseNodeIndex, P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex,
                                        P::kLeftWristNodeIndex};
    std::vector<float> updates;
    // 45 frames are 1.5 s. A quarter second is 7.5 frames, so a refresh falls on each 8th frame,
    // about 0.267 s apart, and at least five distinct times are collected.
    for (int i = 0; i < 45; ++i) {
        scene.Raise(Body(60, noHeadNoLeftArm), Body(190));
        test->RunFrames(1, kSetupHintControllerDt);
        const float last = scene.hints[0]->chatBubbleHintLastUpdateTime;
        if (updates.empty() || updates.back() != last) updates.push_back(last);
    }
    EXPECT_EQ(scene.bubbleTexts[0]->text(), "Show your head");
    ASSERT_GE(updates.size(), 5u);
    for (size_t i = 1; i < updates.size(); ++i) {
        // The gap must lie above 0.25 s and below 0.30 s, which the 8-frame spacing of 0.267 s
        // meets; a refresh on each frame or one skipped refresh would fail.
        EXPECT_GT(updates[i] - updates[i - 1], 0.25f) << i;
        EXPECT_LT(updates[i] - updates[i - 1], 0.25f + 0.05f) << i;
    }
    // 0.4 s is 12 frames, longer than one 8-frame refresh interval, so the bubble has had time to
    // change its text.
    Run(0.4, [&](double) { return std::make_pair(Body(60, noLeftArmNoHips), Body(190)); });
    EXPECT_EQ(scene.bubbleTexts[0]->text(), "Show your left arm");
    EXPECT_FALSE(scene.bubbles[1]->activeSelf()) << "player two is whole and dressed";
}

TEST_F(SetupHintControllerTest, ReadyPlayerToleratesAShortGapThenTurnsMissingAndBack) {
    Start();
    // Player two stays away, so no countdown hides the hints.
    const std::shared_ptr<P> nobody;
    Run(5.0, [&](double) { return std::make_pair(Body(60), nobody); });
    ASSERT_EQ(scene.hints[0]->state.Value(), Silhouette::Ready);
    const std::set<int> noRightArm{P::kRightShoulderNodeIndex, P::kRightElbowNodeIndex, P::kRightWristNodeIndex};
    Run(2.0, [&](double) { return std::make_pair(Body(60, noRightArm), nobody); });
    EXPECT_EQ(scene.hints[0]->state.Value(), Silhouette::Ready) << "within the 3 s window";
    // Adds to the 2 s before it: the arm has now been hidden for 3.2 s, past the 3 s window.
    Run(1.2, [&](double) { return std::make_pair(Body(60, noRightArm), nobody); });
    EXPECT_EQ(scene.hints[0]->state.Value(), Silhouette::Missing);
    Run(0.2, [&](double) { return std::make_pair(Body(60), nobody); });
    EXPECT_EQ(scene.hints[0]->state.Value(), Silhouette::Ready);
    // Going Missing for a while does not clear this flag, unlike the reset to NullBody in the next
    // test.
    EXPECT_TRUE(scene.hints[0]->hasBeenReadyBefore);
    EXPECT_EQ(scene.hints[1]->state.Value(), Silhouette::NullBody);
    EXPECT_FALSE(scene.view->countdownStarted());
}

TEST_F(SetupHintControllerTest, LostTrunkResetsToNullBodyAfterFiveOrEightSeconds) {
    Start();
    // Player one: only the trunk, never whole; player two whole and dressed, then gone.
    const std::set<int> onlyTrunk{P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex, P::kLeftWristNodeIndex};
    Run(5.0, [&](double) { return std::make_pair(Body(60, onlyTrunk), Body(190)); });
    ASSERT_EQ(scene.hints[0]->state.Value(), Silhouette::Detected);
    ASSERT_EQ(scene.hints[1]->state.Value(), Silhouette::Ready);
    // Clears the log so that its first entry is the state still held when the bodies disappear.
    states = {};
    const double gone = engine::Time::time() - start;
    // 9 s is long enough to see the later of the two resets, at 8 s.
    Run(9.0, [](double) { return std::make_pair(std::shared_ptr<P>{}, std::shared_ptr<P>{}); });
    ASSERT_FALSE(states[0].empty());
    ASSERT_FALSE(states[1].empty());
    // Player one: Missing at once (nodes sighted since the last reset), NullBody after 5 s.
    ASSERT_GE(states[0].size(), 3u);
    EXPECT_EQ(states[0][0].first, "detected");
    EXPECT_EQ(states[0][1].first, "missing");
    EXPECT_EQ(states[0].back().first, "nullbody");
    EXPECT_NEAR(states[0].back().second - gone, 5.0, 3 * kSetupHintControllerDt);
    // Player two was Ready: NullBody only after 8 s.
    EXPECT_EQ(states[1].back().first, "nullbody");
    EXPECT_NEAR(states[1].back().second - gone, 8.0, 3 * kSetupHintControllerDt);
    EXPECT_FALSE(scene.hints[1]->hasBeenReadyBefore);
    // The reset puts the times back to 0, the value that counts as never seen, so old sightings
    // cannot affect the next player.
    for (const auto& [node, time] : scene.hints[1]->poseNodeLastDetectedTime) EXPECT_EQ(time, 0.0f) << node;
}

TEST_F(SetupHintControllerTest, PlayersInTheOtherHalfAreNotSeen) {
    Start();
    // Each slot holds a body on the other player's half.
    Run(5.0, [](double) { return std::make_pair(Body(190), Body(60)); });
    for (size_t p = 0; p < 2; ++p) {
        // 5 s is long enough for a whole body in its own half to become Ready, as the test above
        // shows, so NullBody here comes from the position and not from a wait.
        EXPECT_EQ(scene.hints[p]->state.Value(), Silhouette::NullBody) << p;
        EXPECT_EQ(scene.containers[p]->setupState.Value(), CostumeSetupState::AwaitingTrunk) << p;
        EXPECT_TRUE(scene.containers[p]->assignedCostumes.empty()) << p;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
