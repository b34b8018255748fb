/*
 * Checks the decoding of network maps into people, first as a whole and then step by step.
 * Whole-decoder tests feed synthetic maps with known node cells and compare the poses in
 * target-frame pixels, including scaling, empty or NaN input and missing channels. The step tests
 * follow the same path that data takes in decoding: peaks become nodes, pairs of nodes become limb
 * candidates, and candidates are assembled into people. They build nodes and candidates by hand to
 * hit single thresholds.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "PoseMapFixtures.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/TrovaPoseDecoder.h"
#include "bodytracking/pose/TrovaPoseDetectionUtils.h"

using namespace Lumo;
using Lumo::testing::PersonCells;

namespace {

// scale is target frame size over upscaled map size, and the tolerance grows with it. Cell 8 at
// scale 2 is expected at (8 * 8 + 3.5) * 2 = 135, within 3 pixels.
void ExpectPoseAt(const Pose& pose, const PersonCells& cells, float scale) {
    EXPECT_EQ(pose.ValidNodeCount(), 18);
    for (int n = 0; n < 18; ++n) {
        EXPECT_NEAR(pose.nodes[n]->x, Lumo::testing::UpscaledPixel(cells[n].x) * scale, 1.5 * scale) << "node " << n;
        EXPECT_NEAR(pose.nodes[n]->y, Lumo::testing::UpscaledPixel(cells[n].y) * scale, 1.5 * scale) << "node " << n;
    }
}

// The defaults describe a detected node with full confidence and no id. Tests that assemble people
// must pass ids, since limb candidates refer to nodes by them.
std::shared_ptr<PoseNode> Node(int x, int y, int id = -1, float confidence = 1, bool detected = true) {
    auto node = std::make_shared<PoseNode>();
    node->x = x, node->y = y, node->uniqueId = id, node->confidence = confidence, node->isDetected = detected;
    return node;
}

cv::Mat Filled(int rows, int cols, int channels, float value) {
    cv::Mat mat(rows, cols, CV_32FC(channels));
    // The single-channel view shares the data, so one value fills every channel; a cv::Scalar
    // holds only four.
    mat.reshape(1).setTo(value);
    return mat;
}

}  // namespace

TEST(TrovaPoseDecoderTest, ProcessSizeKeepsAspectAndCapsTheLongerSide) {
    struct Case {
        cv::Size2d in;
        cv::Size2d out;
    };
    // The longer side is capped at 320 and smaller sizes are not enlarged. For 200 x 400 the
    // factor is 320 / 400 = 0.8, which gives 160 x 320.
    const Case cases[] = {
        {{256, 144}, {256, 144}},
        {{336, 192}, {320, 320.0 * 192 / 336}},
        {{144, 256}, {144, 256}},
        {{200, 400}, {160, 320}},
    };
    for (const auto& c : cases) {
        const cv::Size2d out = TrovaPoseDetectionUtils::ComputePoseProcessSize(c.in);
        EXPECT_DOUBLE_EQ(out.width, c.out.width) << c.in.width;
        EXPECT_DOUBLE_EQ(out.height, c.out.height) << c.in.width;
    }
}

TEST(TrovaPoseDecoderTest, OnePersonOnNetworkSizedMaps) {
    const PersonCells person = Lumo::testing::StandingPerson(16);
    TrovaPoseDecoder decoder;
    const PoseResult result = decoder.DecodePose(Lumo::testing::NodeMaps({person}, 32, 18),
                                                 Lumo::testing::PafMaps({person}, 32, 18), {256, 144});
    ASSERT_EQ(result.poses.size(), 1u);
    ExpectPoseAt(*result.poses[0], person, 1);
    ASSERT_EQ(result.rawNodeLists.size(), 18u);
    // One peak per node type: upscaling the maps must not split a peak into several nodes.
    for (const auto& list : result.rawNodeLists) EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(decoder.reusableResizeNodeMapsMat.size(), cv::Size(256, 144));
}

TEST(TrovaPoseDecoderTest, TwoPeopleScaledToTheTargetFrame) {
    const PersonCells left = Lumo::testing::StandingPerson(8);
    const PersonCells right = Lumo::testing::StandingPerson(24);
    TrovaPoseDecoder decoder;
    // Extra channels beyond 18 and 34 are ignored.
    const cv::Mat nodes = Lumo::testing::NodeMaps({left, right}, 32, 18, 19);
    const cv::Mat pafs = Lumo::testing::PafMaps({left, right}, 32, 18, 38);
    // The second run uses the decoder's reusable buffers again, so anything left from the first
    // would show up as extra nodes or people.
    for (int run = 0; run < 2; ++run) {
        const PoseResult result = decoder.DecodePose(nodes, pafs, {512, 288});
        ASSERT_EQ(result.poses.size(), 2u);
        // The result order is open, so the people are told apart by their chest position.
        const bool firstIsLeft = result.poses[0]->Chest().x < result.poses[1]->Chest().x;
        ExpectPoseAt(*result.poses[firstIsLeft ? 0 : 1], left, 2);
        ExpectPoseAt(*result.poses[firstIsLeft ? 1 : 0], right, 2);
        for (const auto& list : result.rawNodeLists) EXPECT_EQ(list.size(), 2u);
    }
}

TEST(TrovaPoseDecoderTest, NonSixteenByNineMapsUseTheRealValuedScale) {
    const PersonCells person = Lumo::testing::StandingPerson(20);
    TrovaPoseDecoder decoder;
    const PoseResult result = decoder.DecodePose(Lumo::testing::NodeMaps({person}, 42, 24),
                                                 Lumo::testing::PafMaps({person}, 42, 24), {336, 192});
    // The real height is 320 * 192 / 336 = 182.857, but a Mat needs whole rows and gets 182.
    // Scaling back uses the real value, not the 182.
    EXPECT_EQ(decoder.reusableResizeNodeMapsMat.size(), cv::Size(320, 182));
    ASSERT_EQ(result.poses.size(), 1u);
    // Process pixels are scaled back by 336/320 = 1.05 in x and 192/182.857 = 1.05 in y.
    const float e = 320.0f / 42;
    // One cell is e = 7.619 process pixels wide, so column 20 has its centre at 152.38 + 3.81 -
    // 0.5 = 155.69, and times 1.05 that is 163.5 in the frame.
    EXPECT_NEAR(result.poses[0]->Chest().x, (e * 20 + e / 2 - 0.5f) * 1.05f, 2);
    EXPECT_NEAR(result.poses[0]->Chest().y, (e * 5 + e / 2 - 0.5f) * 1.05f, 2);
}

TEST(TrovaPoseDecoderTest, EmptyFlatAndNaNMapsGiveNoPeople) {
    TrovaPoseDecoder decoder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const cv::Mat flatNodes = cv::Mat::zeros(18, 32, CV_32FC(18));
    const cv::Mat flatPafs = cv::Mat::zeros(18, 32, CV_32FC(34));
    const cv::Mat nanNodes = Filled(18, 32, 18, nan);
    const cv::Mat nanPafs = Filled(18, 32, 34, nan);
    struct Case {
        const char* name;
        cv::Mat nodes, pafs;
    };
    // Ordered comparisons with NaN are false, so a threshold test written the wrong way round
    // would let NaN cells through. The last case has valid nodes with NaN fields: the nodes are
    // found, but no limb can connect them.
    const Case cases[] = {{"empty", cv::Mat(), cv::Mat()}, {"flat", flatNodes, flatPafs}, {"nan", nanNodes, nanPafs},
                          {"nan fields", Lumo::testing::NodeMaps({Lumo::testing::StandingPerson(16)}, 32, 18), nanPafs}};
    for (const auto& c : cases) {
        const PoseResult result = decoder.DecodePose(c.nodes, c.pafs, {256, 144});
        EXPECT_TRUE(result.poses.empty()) << c.name;
        // Even an empty input yields one list per node type, so callers can index the lists
        // without checking the size.
        ASSERT_EQ(result.rawNodeLists.size(), 18u) << c.name;
        if (std::string(c.name) != "nan fields") {
            for (const auto& list : result.rawNodeLists) EXPECT_TRUE(list.empty()) << c.name;
        }
    }
}

TEST(TrovaPoseDecoderTest, TooFewChannelsIsACallerError) {
    TrovaPoseDecoder decoder;
    // One channel short in each call, 17 of 18 and then 33 of 34, so both limits are tested
    // separately.
    EXPECT_THROW(decoder.DecodePose(cv::Mat::zeros(18, 32, CV_32FC(17)),
                                    cv::Mat::zeros(18, 32, CV_32FC(34)), {256, 144}), std::invalid_argument);
    EXPECT_THROW(decoder.DecodePose(cv::Mat::zeros(18, 32, CV_32FC(18)),
                                    cv::Mat::zeros(18, 32, CV_32FC(33)), {256, 144}), std::invalid_argument);
}

TEST(TrovaPoseDetectionUtilsTest, PlateauYieldsTheFirstPeakOnly) {
    cv::Mat maps = cv::Mat::zeros(5, 5, CV_32FC(18));
    // Two neighbouring cells in row 2, columns 2 and 3, share the value 0.5 in channel 3. Neither
    // is higher than the other, so extraction reports both and the duplicate removal has to settle
    // it.
    maps.ptr<float>(2)[2 * 18 + 3] = 0.5f;
    maps.ptr<float>(2)[3 * 18 + 3] = 0.5f;
    maps.ptr<float>(0)[0 * 18 + 4] = 0.0999f;  // below the peak threshold
    auto lists = TrovaPoseDetectionUtils::EmptyPoseNodeLists();
    TrovaPoseDetectionUtils::NaivelyExtractPoseNodesFromHeatMaps(maps, lists);
    ASSERT_EQ(lists[3].size(), 2u);
    EXPECT_TRUE(lists[4].empty());
    const auto kept = TrovaPoseDetectionUtils::RemoveDuplicatedNode(lists[3]);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->x, 2);
    EXPECT_EQ(kept[0]->y, 2);
    EXPECT_FLOAT_EQ(kept[0]->confidence, 0.5f);
    // A chain at distance 1 from each other: only the first survives, even though the third is
    // two away from it.
    const auto chain = TrovaPoseDetectionUtils::RemoveDuplicatedNode({Node(0, 0), Node(1, 0), Node(2, 0), Node(0, 2)});
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->y, 2);
}

TEST(TrovaPoseDetectionUtilsTest, LimbNeedsEightOfTenSamplesAndDistinctPixels) {
    // Limb 0 (chest to right shoulder) along row 0 from column 0 to 9: samples land on columns 0..9.
    auto run = [](int goodSamples, cv::Point a, cv::Point b) {
        // Forty rows keep the length penalty out of this test: 0.5 * 40 / 9 - 1 is positive and
        // leaves the score alone.
        cv::Mat pafs = cv::Mat::zeros(40, 12, CV_32FC(34));
        for (int x = 0; x < goodSamples; ++x) pafs.ptr<float>(0)[x * 34 + 0] = 1.0f;
        auto lists = TrovaPoseDetectionUtils::EmptyPoseNodeLists();
        lists[1] = {Node(a.x, a.y, 0)};
        lists[2] = {Node(b.x, b.y, 1)};
        auto limbs = TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists();
        TrovaPoseDetectionUtils::ExtractLimbsFromPafsAndNodes(pafs, lists, limbs);
        return limbs[0];
    };
    EXPECT_TRUE(run(7, {0, 0}, {9, 0}).empty());
    const auto accepted = run(8, {0, 0}, {9, 0});
    ASSERT_EQ(accepted.size(), 1u);
    // The confidence is the mean over all ten samples, the two zeros included: 8 * 1.0 / 10 = 0.8.
    EXPECT_NEAR(accepted[0].confidence, 0.8f, 1e-5);
    EXPECT_EQ(accepted[0].nodeIdA, 0);
    EXPECT_EQ(accepted[0].nodeIdB, 1);
    // Both ends on one pixel give no direction to compare with the field, so the pair is rejected
    // even on a good cell.
    EXPECT_TRUE(run(10, {3, 0}, {3, 0}).empty());
}

TEST(TrovaPoseDetectionUtilsTest, LongLimbsArePenalised) {
    // r = 30 on a 20-row field: penalty 0.5 * 20 / 30 - 1 = -0.667 beats a mean dot of 0.6.
    cv::Mat pafs = cv::Mat::zeros(20, 40, CV_32FC(34));
    for (int x = 0; x < 40; ++x) pafs.ptr<float>(0)[x * 34 + 0] = 0.6f;
    auto lists = TrovaPoseDetectionUtils::EmptyPoseNodeLists();
    lists[1] = {Node(0, 0, 0)};
    lists[2] = {Node(30, 0, 1)};
    auto limbs = TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists();
    TrovaPoseDetectionUtils::ExtractLimbsFromPafsAndNodes(pafs, lists, limbs);
    // All samples pass on their own, but 0.6 - 0.667 = -0.067 is not a positive score.
    EXPECT_TRUE(limbs[0].empty());
}

TEST(TrovaPoseDetectionUtilsTest, AssemblyFiltersSmallOrWeakPeople) {
    // Nodes 0..4: chest, right shoulder, left shoulder, right elbow, right wrist.
    PoseNodeList all = {Node(10, 10, 0), Node(5, 10, 1), Node(15, 10, 2), Node(3, 15, 3), Node(3, 20, 4)};
    auto limbs = TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists();
    // The third value is the limb's confidence; the fourth and fifth are the unique ids of the
    // nodes it joins, which match positions in the node list.
    limbs[0] = {{0, 0, 5.0f, 0, 1, 1, 1}};
    std::vector<std::shared_ptr<Pose>> poses;
    TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(all, limbs, poses);
    EXPECT_TRUE(poses.empty());  // one limb, however confident

    // These link chest to left shoulder, right shoulder to right elbow, and elbow to wrist. With
    // the first limb they connect all five nodes, and low limb confidence does no harm while the
    // nodes score 1.
    limbs[1] = {{0, 0, 0.1f, 0, 2, 1, 1}};
    limbs[2] = {{0, 0, 0.1f, 1, 3, 1, 1}};
    limbs[3] = {{0, 0, 0.1f, 3, 4, 1, 1}};
    TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(all, limbs, poses);
    ASSERT_EQ(poses.size(), 1u);
    EXPECT_EQ(poses[0]->ValidNodeCount(), 5);
    EXPECT_EQ(poses[0]->nodes[4], all[4]);  // slots reference the all-nodes entries

    // Five nodes whose mean confidence is not above 0.4 are dropped.
    PoseNodeList weak = all;
    // Copying the list copies pointers, so each entry is replaced by a new node and the originals
    // keep their confidence.
    for (auto& node : weak) node = Node(node->x, node->y, node->uniqueId, 0.01f);
    for (auto& list : limbs)
        for (auto& c : list) c.confidence = 0.01f, c.confA = 0.01f, c.confB = 0.01f;
    // Drops the person from the previous call, so the check below sees only the new result.
    poses.clear();
    TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(weak, limbs, poses);
    EXPECT_TRUE(poses.empty());
}

TEST(TrovaPoseDetectionUtilsTest, TwoPeopleWithoutCommonSlotsMergeIntoTheFirst) {
    // P1 holds a detected chest (0) and an undetected shoulder (1); P2 an undetected chest (2)
    // and a detected shoulder (3). A candidate from P1's chest to P2's shoulder merges them.
    PoseNodeList all = {Node(10, 10, 0, 1), Node(5, 10, 1, 1, false), Node(40, 10, 2, 1, false), Node(6, 10, 3, 1)};
    auto limbs = TrovaPoseDetectionUtils::EmptyPoseLimbCandidateLists();
    // The first two candidates start separate people, and the third joins them through ids 0 and
    // 3. Undetected nodes do not occupy their slot, so the two people do not conflict.
    limbs[0] = {{0, 0, 1.0f, 0, 1, 1, 1}, {1, 1, 1.0f, 2, 3, 1, 1}, {0, 1, 0.5f, 0, 3, 1, 1}};
    // Three more limbs on P1 so that the merged person passes the filter.
    all.push_back(Node(3, 15, 4));
    all.push_back(Node(3, 20, 5));
    all.push_back(Node(15, 10, 6));
    limbs[1] = {{0, 0, 1.0f, 0, 6, 1, 1}};
    // Starts at node 3, which began in the second person, so elbow and wrist reach the result only
    // if the merge kept that shoulder.
    limbs[2] = {{0, 0, 1.0f, 3, 4, 1, 1}};
    limbs[3] = {{0, 0, 1.0f, 4, 5, 1, 1}};
    std::vector<std::shared_ptr<Pose>> poses;
    TrovaPoseDetectionUtils::ExtractPoseFromNodesAndLimbs(all, limbs, poses);
    ASSERT_EQ(poses.size(), 1u);
    EXPECT_EQ(poses[0]->nodes[2], all[3]);
    EXPECT_EQ(poses[0]->nodes[1], all[0]);
    // Counts ids 0, 3, 4, 5 and 6; the undetected nodes 1 and 2 are gone.
    EXPECT_EQ(poses[0]->ValidNodeCount(), 5);
}

TEST(PoseUtilsTest, ScaleNodesRoundsHalfToEven) {
    PoseNodeList nodes = {Node(1, 3), Node(5, 7)};
    // The halves fall on both sides: rounding half up would give 3 and 13 for x, and truncation 1
    // and 3 for y.
    PoseUtils::ScaleNodes(nodes, 2.5f, 0.5f);
    EXPECT_EQ(nodes[0]->x, 2);  // 2.5 -> 2
    EXPECT_EQ(nodes[0]->y, 2);  // 1.5 -> 2
    EXPECT_EQ(nodes[1]->x, 12); // 12.5 -> 12
    EXPECT_EQ(nodes[1]->y, 4);  // 3.5 -> 4
    const auto invalid = PoseUtils::InvalidPoseNode();
    EXPECT_FALSE(invalid->isDetected);
    EXPECT_EQ(invalid->uniqueId, -1);
}
