/*
 * Checks how recorded player poses become a picture, and how a feed component hands that picture
 * on as camera frames. The helpers build poses with known node positions, so a test can work out
 * which pixel must carry which player's colour. The picture is first drawn directly, from good and
 * from undrawable detections; then a small scene runs in which detections are invoked on the
 * manager by hand and the announced frames are collected.
 */
#include "gameruntime/core/MockCameraFeed.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/RecordedPlayersPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using P = Lumo::Pose;

// A standing body centred at x `cx` of a frame 144 pixels high.
std::shared_ptr<P> Body(int cx) {
    // Offsets are in process-frame units: x is relative to `cx`, y is absolute and grows towards
    // the feet. The drawing tests sample points on and between these nodes, so moving a node here
    // means moving the sample offsets too.
    const std::map<int, std::pair<int, int>> nodes = {
        {P::kNoseNodeIndex, {0, 30}},          {P::kChestNodeIndex, {0, 45}},        {P::kRightShoulderNodeIndex, {-10, 46}},
        {P::kLeftShoulderNodeIndex, {10, 46}}, {P::kRightElbowNodeIndex, {-14, 62}}, {P::kLeftElbowNodeIndex, {14, 62}},
        {P::kRightWristNodeIndex, {-16, 80}},  {P::kLeftWristNodeIndex, {16, 80}},   {P::kRightHipNodeIndex, {-5, 80}},
        {P::kLeftHipNodeIndex, {5, 80}},       {P::kRightKneeNodeIndex, {-6, 110}},  {P::kLeftKneeNodeIndex, {6, 110}},
        {P::kRightAnkleNodeIndex, {-6, 136}},  {P::kLeftAnkleNodeIndex, {6, 136}}};
    auto pose = std::make_shared<P>();
    for (const auto& [index, offset] : nodes) {
        Lumo::PoseNode& node = *pose->nodes[static_cast<size_t>(index)];
        node.x = cx + offset.first;
        node.y = offset.second;
        node.confidence = 1.0f;
        node.isDetected = true;
    }
    return pose;
}

// A null pose leaves its slot null rather than shortening the list, so player 1 keeps index 1 when
// player 0 is absent. The default frame is 144 high, the height Body is laid out for.
std::shared_ptr<Lumo::PoseDetection> Detection(std::shared_ptr<P> one, std::shared_ptr<P> two, glm::vec2 frame = {256.0f, 144.0f}) {
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = frame;
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        one ? std::make_shared<Lumo::PlayerPose>(one, 0.0, 0) : nullptr, two ? std::make_shared<Lumo::PlayerPose>(two, 0.0, 1) : nullptr};
    return detection;
}

bool Near(const engine::Color& a, const engine::Color& b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f && a.a > 0.98f;
}

// The pixel of the picture where process-frame point (x, y) lies.
engine::Color At(const engine::Texture& picture, glm::vec2 frame, float x, float y) {
    // Scales by the ratio of picture to frame and truncates: in a 640 by 360 picture of a 256 by
    // 144 frame, point (180, 60) is pixel (450, 150).
    return picture.GetPixel(static_cast<int>(x / frame.x * static_cast<float>(picture.width())),
                            static_cast<int>(y / frame.y * static_cast<float>(picture.height())));
}

TEST(RecordedPlayersPictureTest, EachPlayerIsDrawnInItsColourWhereItsNodesLieOnBlack) {
    struct Case {
        glm::vec2 frame;
        int width;  // of the picture, 360 rows high
    };
    // The width follows from the fixed height and the frame's shape: 360 * 256 / 144 = 640 and 360
    // * 192 / 144 = 480.
    for (const Case& c : {Case{{256.0f, 144.0f}, 640}, Case{{192.0f, 144.0f}, 480}}) {
        SCOPED_TRACE(c.width);
        const float one = c.frame.x * 0.3f;
        const float two = c.frame.x * 0.7f;
        RecordedPlayersPicture picture;
        ASSERT_TRUE(picture.Draw(*Detection(Body(static_cast<int>(one)), Body(static_cast<int>(two)), c.frame)));
        const engine::Texture& texture = *picture.texture();
        EXPECT_EQ(texture.width(), c.width);
        EXPECT_EQ(texture.height(), RecordedPlayersPicture::kHeight);
        const engine::Color yellow = RecordedPlayersPicture::PlayerColor(0);
        const engine::Color violet = RecordedPlayersPicture::PlayerColor(1);
        // Body takes whole numbers, so the centres are truncated the same way before sampling: 256
        // * 0.3 = 76.8 puts the first player at 76.
        const float x1 = static_cast<float>(static_cast<int>(one));
        const float x2 = static_cast<float>(static_cast<int>(two));
        // Torso, upper arm, shin and head of each player.
        for (const glm::vec2 offset : {glm::vec2{0.0f, 60.0f}, glm::vec2{-12.0f, 54.0f}, glm::vec2{6.0f, 123.0f}, glm::vec2{0.0f, 30.0f}}) {
            // The arm sample (-12, 54) is midway between the right shoulder (-10, 46) and elbow
            // (-14, 62), and (6, 123) is midway between the left knee and ankle, so these two test
            // the drawn limbs and not just the nodes.
            EXPECT_TRUE(Near(At(texture, c.frame, x1 + offset.x, offset.y), yellow)) << offset.x << "," << offset.y;
            EXPECT_TRUE(Near(At(texture, c.frame, x2 + offset.x, offset.y), violet)) << offset.x << "," << offset.y;
        }
        // Between the players, and the corners: the black where no camera picture is.
        for (const glm::vec2 point : {glm::vec2{c.frame.x * 0.5f, 60.0f}, glm::vec2{1.0f, 1.0f}, glm::vec2{c.frame.x - 1.0f, c.frame.y - 1.0f}})
            EXPECT_TRUE(Near(At(texture, c.frame, point.x, point.y), engine::Color(0.0f, 0.0f, 0.0f, 1.0f))) << point.x << "," << point.y;
    }
}

TEST(RecordedPlayersPictureTest, NothingIsDrawnWithoutATrackedNodeOrFrame) {
    auto hidden = Body(100);
    for (auto& node : hidden->nodes) node->isDetected = false;
    // The same picture object takes all the failing calls, so the null texture checked after them
    // shows that none of them created one.
    RecordedPlayersPicture picture;
    EXPECT_FALSE(picture.Draw(*Detection(nullptr, nullptr)));
    EXPECT_FALSE(picture.Draw(*Detection(hidden, nullptr)));
    EXPECT_FALSE(picture.Draw(*Detection(Body(100), nullptr, {0.0f, 0.0f})));
    Lumo::PoseDetection unbuilt;
    unbuilt.frameSize = {256.0f, 144.0f};
    EXPECT_FALSE(picture.Draw(unbuilt));
    EXPECT_EQ(picture.texture(), nullptr);
    // One player alone is drawn; an untracked slot beside it is not.
    ASSERT_TRUE(picture.Draw(*Detection(hidden, Body(180))));
    // The colour goes by slot, not by drawing order: the one visible player sits in slot 1 and
    // gets colour 1, while the spot where the hidden body stands stays black.
    EXPECT_TRUE(Near(At(*picture.texture(), {256.0f, 144.0f}, 180.0f, 60.0f), RecordedPlayersPicture::PlayerColor(1)));
    EXPECT_TRUE(Near(At(*picture.texture(), {256.0f, 144.0f}, 100.0f, 60.0f), engine::Color(0.0f, 0.0f, 0.0f, 1.0f)));
}

// The feed stands where the camera picture comes from: every frame one unmirrored picture, the
// recorded players while tracked, black while not.
TEST(MockCameraFeedTest, AnnouncesTheTrackedPlayersEveryFrameAndBlackWhileNobodyIsTracked) {
    engine::testing::TestEngine test;
    Lumo::CvDetectionManager* manager = nullptr;
    MockCameraFeed* feed = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("CvDetectionManager");
        manager = &object.AddComponent<Lumo::CvDetectionManager>();
        manager->autoStart = false;
        feed = &object.AddComponent<MockCameraFeed>();
        feed->detectionManager = manager;
    });
    std::vector<Lumo::FrameInformation> frames;
    manager->captureCameraFrame.Add([&](const Lumo::FrameInformation& frame) { frames.push_back(frame); });
    test.RunFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    // Textures are compared by pointer here, so the expectation is for the shared black texture
    // itself and not merely for a black picture.
    EXPECT_EQ(frames.back().texture, engine::Texture::Black()) << "no detection yet";

    manager->capturePoseDetection.Invoke(Detection(Body(80), Body(180)));
    test.RunFrames(3);
    ASSERT_EQ(frames.size(), 5u);
    // Frames 0 and 1 came before the detection, so index 2 is the first of the three that follow
    // it. The loop then expects the same texture object in each of them.
    const std::shared_ptr<engine::Texture> drawn = frames[2].texture;
    ASSERT_NE(drawn, engine::Texture::Black());
    EXPECT_EQ(drawn->width(), 640);
    for (std::size_t i = 2; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].texture, drawn) << "one drawing per detection, shown every frame";
        EXPECT_FALSE(frames[i].shouldMirror);
    }
    EXPECT_TRUE(Near(At(*drawn, {256.0f, 144.0f}, 80.0f, 60.0f), RecordedPlayersPicture::PlayerColor(0)));
    EXPECT_TRUE(Near(At(*drawn, {256.0f, 144.0f}, 180.0f, 60.0f), RecordedPlayersPicture::PlayerColor(1)));

    manager->capturePoseDetection.Invoke(Detection(nullptr, nullptr));
    test.RunFrames(1);
    EXPECT_EQ(frames.back().texture, engine::Texture::Black()) << "nobody tracked: no drawing";

    // The feed is a component of the same object, so this switches both off; the count then has to
    // stay at 2 + 3 + 1 = 6.
    manager->gameObject().SetActive(false);
    const std::size_t before = frames.size();
    test.RunFrames(2);
    EXPECT_EQ(frames.size(), before) << "nothing while the manager is off";
}

}  // namespace
}  // namespace Fizzmoor::Common
