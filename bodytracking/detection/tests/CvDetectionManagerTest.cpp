/*
 * Checks how a scene component joins a frame source, the core detector or a mock, an optional
 * post-processor and the debug views, and passes their results on as its own events. Build puts
 * the manager and a camera source on one object, lets the test configure them and runs one engine
 * frame, in which the manager starts unless autoStart is off. The tests then feed it by hand, with
 * preview textures, process frames, mock detections or events raised on the core detector, and
 * compare what arrives. Inference is synchronous, so the events can be checked as soon as the
 * feeding call returns. Settings that matter at the start must be in place before Build.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/tests/DetectionTestSupport.h"
#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/FrameViewport.h"
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/devtools/InputKeySequence.h"
#include "bodytracking/records/GlobalOptions.h"
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "platform/camera/ScriptedCameraService.h"

namespace Lumo {
namespace {

using testing::FakePoseDetectorFactory;
using testing::MakeFrame;
using testing::MakeStandingPose;

// Only counts starts and stops and produces no poses by itself; the tests raise them through
// AnnouncePoseDetection.
class RecordingMock : public CvMockDetector {
public:
    int starts = 0;
    int stops = 0;
    void StartRunning() override { ++starts; }
    void StopRunning() override { ++stops; }
};

// Moves every node 10 pixels to the right.
class ShiftingPostProcessor : public PosePostProcessor {
public:
    // Changes the nodes in place, so whoever holds the same detection sees the shift. This is what
    // lets a test tell a clone from the original. Slots without a player or a pose are skipped.
    void PostProcess(PoseDetection& detection) override {
        // The list is dereferenced without a check, so the detection must carry one, even if it is
        // empty.
        for (const auto& playerPose : *detection.playerPoseByPlayerIndex)
            if (playerPose && playerPose->pose)
                for (const auto& node : playerPose->pose->nodes) node->x += 10;
    }
};

std::shared_ptr<PoseDetection> OnePlayerDetection() {
    auto detection = std::make_shared<PoseDetection>();
    // The list is optional and has to be created before a pose can be added. The pose pushed next
    // then takes slot 0.
    detection->playerPoseByPlayerIndex.emplace();
    detection->playerPoseByPlayerIndex->push_back(std::make_shared<PlayerPose>(MakeStandingPose(128, 40, 1.5), 1.0, 0));
    detection->frameSize = {256, 144};
    return detection;
}

// The manager under test lives in an engine scene and not in the fixture, so every test goes
// through Build first. Tests that need other conditions change the fixture's members before
// calling it.
class CvDetectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The persisted viewport reads the app's preference store.
        static const std::string dataDir = [] {
            // mkdtemp replaces the X characters in this array and returns a pointer to it, so the
            // array must be writable and its text is copied into a string before it goes out of
            // scope. The enclosing static runs this once per process, so the tests share one
            // directory.
            char pattern[] = "/tmp/jh-detection-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        setenv("JH_DATA_DIR", dataDir.c_str(), 1);
        // With permission refused no camera opens, and the frames come only from the tests. The
        // one test that wants a running camera sets this to true before Build.
        cameraService_->permissionAnswer = false;
        factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    }

    // Builds the manager on one object with a camera source that is never granted a camera.
    void Build(const std::function<void(CvDetectionManager&, engine::GameObject&)>& configure) {
        engine_.LoadScene([&](engine::Scene& scene) {
            auto& object = scene.CreateGameObject("Detection");
            camera_ = &object.AddComponent<CameraFrameProvider>();
            // The source does not start by itself, and no test starts it directly. Where a camera
            // does run, the manager has started it.
            camera_->autoStart = false;
            camera_->frameResConfig = std::make_shared<ProcessFrameResConfig>();
            camera_->cameraService = cameraService_;
            manager_ = &object.AddComponent<CvDetectionManager>();
            manager_->showDebugFrame = debugFrame_;
            manager_->cameraFrameProvider = camera_;
            // Poses are announced inside the call that delivers the frame, which is why the tests
            // can compare counts right after it.
            manager_->asyncInference = false;
            manager_->poseDetectionConfig = std::make_shared<PoseDetectionConfig>();
            // Runs last, so a test can override the defaults set above, but still before the
            // engine frame in which the manager starts. An empty function is allowed and leaves
            // the defaults.
            if (configure) configure(*manager_, object);
        });
        engine_.RunFrames(1);
    }

    engine::testing::TestEngine engine_;
    FakePoseDetectorFactory factory_;
    std::shared_ptr<platform::ScriptedCameraService> cameraService_ = std::make_shared<platform::ScriptedCameraService>();
    std::shared_ptr<ConfigurableBool> debugFrame_ = std::make_shared<ConfigurableBool>();
    // Both raw pointers refer to components owned by the scene. Each Build sets them anew, and
    // manager_ must not be used once a test has destroyed it.
    CameraFrameProvider* camera_ = nullptr;
    CvDetectionManager* manager_ = nullptr;
};

// With a post-processor the two events must not share an object, because the processor edits in
// place. The unprocessed event gets a copy with the chest at x, while the processed event gets the
// announced object itself with the chest at x + 10.
TEST_F(CvDetectionManagerTest, PostProcessorGetsTheDetectionAndTheUnprocessedEventAClone) {
    RecordingMock* mock = nullptr;
    Build([&](CvDetectionManager& manager, engine::GameObject& object) {
        mock = &object.AddComponent<RecordingMock>();
        manager.mockDetector = mock;
        manager.posePostProcessor = &object.AddComponent<ShiftingPostProcessor>();
    });
    std::vector<std::string> order;
    std::shared_ptr<PoseDetection> unprocessed, processed;
    manager_->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> d) {
        order.push_back("processed");
        processed = d;
    });
    manager_->capturePoseDetectionWithoutPostProcess.Add([&](std::shared_ptr<PoseDetection> d) {
        order.push_back("unprocessed");
        unprocessed = d;
    });
    const auto detection = OnePlayerDetection();
    // Read before the announcement, since the post-processor changes this same object.
    const int x = detection->GetPlayerPose(0)->pose->Chest().x;
    mock->AnnouncePoseDetection(detection);

    // The handlers were added in the opposite order, so the sequence comes from the manager and
    // not from the registration.
    EXPECT_EQ(order, (std::vector<std::string>{"unprocessed", "processed"}));
    EXPECT_EQ(processed, detection);
    ASSERT_NE(unprocessed, nullptr);
    EXPECT_NE(unprocessed, detection);
    EXPECT_EQ(unprocessed->GetPlayerPose(0)->pose->Chest().x, x);
    EXPECT_EQ(processed->GetPlayerPose(0)->pose->Chest().x, x + 10);
}

// With nothing to edit the detection no clone is made: both events carry the announced pointer,
// and the unprocessed one still comes first.
TEST_F(CvDetectionManagerTest, WithoutPostProcessorBothEventsCarryTheSameObjectUnprocessedFirst) {
    RecordingMock* mock = nullptr;
    Build([&](CvDetectionManager& manager, engine::GameObject& object) {
        mock = &object.AddComponent<RecordingMock>();
        manager.mockDetector = mock;
    });
    // Plain pointers are enough for comparing identity here, as the local detection keeps the
    // object alive until the end of the test.
    std::vector<std::pair<std::string, PoseDetection*>> seen;
    manager_->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> d) { seen.emplace_back("processed", d.get()); });
    manager_->capturePoseDetectionWithoutPostProcess.Add([&](std::shared_ptr<PoseDetection> d) { seen.emplace_back("unprocessed", d.get()); });
    const auto detection = OnePlayerDetection();
    mock->AnnouncePoseDetection(detection);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("unprocessed"), detection.get()));
    EXPECT_EQ(seen[1], std::make_pair(std::string("processed"), detection.get()));
}

// With a mock set, the manager counts as started but makes no core detector, gives the camera no
// viewport and asks for no camera permission. Poses come from the mock alone, one event per
// announcement.
TEST_F(CvDetectionManagerTest, AMockDetectorReplacesCameraAndDetectors) {
    RecordingMock* mock = nullptr;
    Build([&](CvDetectionManager& manager, engine::GameObject& object) {
        mock = &object.AddComponent<RecordingMock>();
        manager.mockDetector = mock;
    });
    EXPECT_TRUE(manager_->isStarted());
    EXPECT_TRUE(manager_->isMockDetectorStarted);
    EXPECT_EQ(mock->starts, 1);
    EXPECT_EQ(manager_->coreDetector, nullptr);
    EXPECT_EQ(camera_->viewport, nullptr);
    EXPECT_EQ(cameraService_->permissionRequests, 0);
    int announced = 0;
    manager_->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });
    for (int i = 0; i < 3; ++i) mock->AnnouncePoseDetection(OnePlayerDetection());
    EXPECT_EQ(announced, 3);

    engine::Destroy(manager_);
    engine_.RunFrames(1);
    EXPECT_EQ(mock->stops, 1);
    // The mock sits on the same object but is not destroyed with the manager. A handler left
    // behind would call into a component that no longer exists.
    EXPECT_FALSE(mock->MockPoseAnnounced.HasHandlers());
}

// The provider type can be changed until the manager starts. After that the call logs an error and
// leaves the old value, as the last checks show.
TEST_F(CvDetectionManagerTest, NothingStartsWithoutAutoStartAndTheProviderTypeIsFixedAtStart) {
    Build([](CvDetectionManager& manager, engine::GameObject&) { manager.autoStart = false; });
    EXPECT_FALSE(manager_->isStarted());
    EXPECT_EQ(manager_->coreDetector, nullptr);
    manager_->SetProviderType(CvDetectionManager::FrameProviderType::VideoUrl);
    EXPECT_EQ(manager_->frameProviderType, CvDetectionManager::FrameProviderType::VideoUrl);

    manager_->StartRunning();
    EXPECT_TRUE(manager_->isStarted());
    ASSERT_NE(manager_->coreDetector, nullptr);
    // No URL source is set: the camera is not asked for; it still gets the viewport.
    EXPECT_EQ(cameraService_->permissionRequests, 0);
    ASSERT_NE(camera_->viewport, nullptr);

    // Tries to go back to Camera after the start; the type stays VideoUrl.
    manager_->SetProviderType(CvDetectionManager::FrameProviderType::Camera);
    EXPECT_EQ(manager_->frameProviderType, CvDetectionManager::FrameProviderType::VideoUrl);
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error,
                                  "Setting frame provider should not be called after CVDetection Manager is started"),
              1);
}

TEST_F(CvDetectionManagerTest, AnOutOfRangeProviderTypeFailsTheStart) {
    // With autoStart off the start is called by the test itself, so the exception surfaces inside
    // EXPECT_THROW and not during the engine frame in Build.
    Build([](CvDetectionManager& manager, engine::GameObject&) { manager.autoStart = false; });
    // The cast puts a number into the field that names no provider. Writing the field directly
    // goes around SetProviderType, so it is the start that has to reject it.
    manager_->frameProviderType = static_cast<CvDetectionManager::FrameProviderType>(7);
    EXPECT_THROW(manager_->StartRunning(), std::out_of_range);
}

// The order in the list is part of the contract: the persisted adjustment first, then the
// additional one.
TEST_F(CvDetectionManagerTest, TheCameraGetsTheViewportOfBothAdjustmentsInOrder) {
    Build(nullptr);
    ASSERT_NE(camera_->viewport, nullptr);
    // Checked with ASSERT, because the next lines index the first two entries.
    ASSERT_GE(camera_->viewport->adjustments.size(), 2u);
    EXPECT_EQ(camera_->viewport->adjustments[0], manager_->persistedViewportAdjustment);
    EXPECT_EQ(camera_->viewport->adjustments[1], manager_->additionalViewportAdjustment);
    EXPECT_EQ(engine_.log().Count("Initializing frame provider"), 1);
}

// The two kinds of picture take separate ways. The preview reaches the frame event together with
// its mirror flag, and the process frame reaches the pose event; after one of each, both counts
// are 1.
TEST_F(CvDetectionManagerTest, CameraFramesReachThePoseEventsAndPreviewsTheFrameEvent) {
    Build(nullptr);
    std::vector<FrameInformation> shown;
    int poses = 0;
    manager_->captureCameraFrame.Add([&](const FrameInformation& info) { shown.push_back(info); });
    manager_->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++poses; });
    auto preview = std::make_shared<engine::Texture>(320, 180);
    camera_->AnnouncePreviewTexture(preview, true);
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texture, preview);
    EXPECT_TRUE(shown[0].shouldMirror);
    EXPECT_EQ(poses, 1);
    ASSERT_NE(manager_->coreDetectorRuntimeSettings, nullptr);

    // Switches are read on every process frame.
    manager_->detectPose = false;
    // No restart lies between the change of the switch and this frame. The count staying at 1
    // shows that the settings are filled in again for each process frame.
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
    EXPECT_EQ(poses, 1);
    EXPECT_FALSE(manager_->coreDetectorRuntimeSettings->shouldDetectPose);
}

// The event depends on the ball engine existing, not on the switch or on a loaded model. Frame 1
// has no engine and gives no event, frame 2 creates it and gives the first, and frame 3 gives the
// second with the switch off again.
TEST_F(CvDetectionManagerTest, BallFlowEventFiresEveryFrameOnceTheBallEngineExists) {
    auto config = std::make_shared<BallDetectionConfig>();
    config->modelName = "no_such_ball_model";
    Build([&](CvDetectionManager& manager, engine::GameObject&) { manager.ballDetectionConfig = config; });
    std::vector<BallFlowDetection> events;
    manager_->captureBallFlowDetection.Add([&](const BallFlowDetection& detection) { events.push_back(detection); });
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
    EXPECT_TRUE(events.empty()) << "no ball engine before ball detection is switched on";
    manager_->detectBall = true;
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
    // Switched off again: the engine stays and the event keeps coming.
    manager_->detectBall = false;
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
    ASSERT_EQ(events.size(), 2u);
    // An event can come without a flow, so handlers have to check majorBallFlow before using it.
    EXPECT_FALSE(events[1].majorBallFlow);
    EXPECT_TRUE(engine_.log().Contains("mlModels/no_such_ball_model.tflite doesn't exist"));
    EXPECT_EQ(engine_.log().Count("create ballEngine"), 1);
}

// The hand index selects both the texture slot and the image: index 1 goes to the right hand's
// image and leaves the left one untouched. The texture is made only with the debug switch on,
// while the event is passed on either way.
TEST_F(CvDetectionManagerTest, DerivedHandDebugImagesGoToTheirHandsTextures) {
    engine::ui::RawImage* left = nullptr;
    engine::ui::RawImage* right = nullptr;
    Build([&](CvDetectionManager& manager, engine::GameObject& object) {
        left = &object.scene()->CreateGameObject("left hand").AddComponent<engine::ui::RawImage>();
        right = &object.scene()->CreateGameObject("right hand").AddComponent<engine::ui::RawImage>();
        manager.leftHandDebugImage = left;
        manager.rightHandDebugImage = right;
    });
    ASSERT_NE(manager_->coreDetector, nullptr);
    int forwarded = 0;
    manager_->captureDerivedHandPoseDetection.Add([&](const DerivedHandPoseDetection&) { ++forwarded; });
    DerivedHandPoseDetection detection;
    detection.handIndex = 1;
    // cv::Mat takes rows first, so this picture is 30 wide and 40 high, which is what the
    // texture's size is compared with below.
    detection.debugImage = cv::Mat(40, 30, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    detection.debugImage.at<cv::Vec4b>(0, 0) = cv::Vec4b(250, 0, 0, 255);
    // Switched off: forwarded, no texture.
    manager_->coreDetector->captureDerivedHandPoseDetection.Invoke(detection);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(manager_->debugTextureByHandIndex[1], nullptr);

    manager_->renderDerivedHandPoseDebugInfo = true;
    manager_->coreDetector->captureDerivedHandPoseDetection.Invoke(detection);
    EXPECT_EQ(forwarded, 2);
    const auto texture = manager_->debugTextureByHandIndex[1];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(manager_->debugTextureByHandIndex[0], nullptr);
    EXPECT_EQ(texture->width(), 30);
    EXPECT_EQ(texture->height(), 40);
    // The marked pixel has red 250 while the rest has 10, and its blue is 0. A flipped picture or
    // swapped channels would therefore miss this value. Texture colours run from 0 to 1, hence the
    // factor of 255.
    EXPECT_NEAR(texture->GetPixel(0, 0).r * 255, 250, 1);
    EXPECT_EQ(right->texture().width, 30);
    EXPECT_EQ(left->texture().width, 0);
    // Same size again: the texture is reused.
    manager_->coreDetector->captureDerivedHandPoseDetection.Invoke(detection);
    // The same pointer means that the picture was written into the existing texture. A new one per
    // detection would allocate on every frame.
    EXPECT_EQ(manager_->debugTextureByHandIndex[1], texture);
}

// The debug frame takes the place of the preview in the frame event, so a listener receives one
// kind of picture and not both in turn.
TEST_F(CvDetectionManagerTest, WithTheDebugFrameOnOnlyTheDebugFrameIsShown) {
    // The manager gets this object through a shared pointer in Build, so the value is already on
    // when it starts.
    debugFrame_->value = true;
    Build(nullptr);
    std::vector<FrameInformation> shown;
    manager_->captureCameraFrame.Add([&](const FrameInformation& info) { shown.push_back(info); });
    camera_->AnnouncePreviewTexture(std::make_shared<engine::Texture>(320, 180), true);
    EXPECT_TRUE(shown.empty());
    const cv::Mat frame = MakeFrame(256, 144);
    camera_->AnnounceProcessFrame(frame);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(shown[0].texture, nullptr);
    EXPECT_EQ(shown[0].texture, manager_->outTexture);
    // Not mirrored, although the preview before it was announced with the flag set.
    EXPECT_FALSE(shown[0].shouldMirror);
    EXPECT_EQ(shown[0].texture->width(), 256);
    EXPECT_EQ(shown[0].texture->height(), 144);
    // Top row stays the top row: a corner far from the drawn pose keeps the frame's colour.
    const engine::Color corner = shown[0].texture->GetPixel(0, 143);
    // Red 40 and blue 120 lie far enough apart that swapped channels would fail here too.
    EXPECT_NEAR(corner.r * 255, 40, 1);
    EXPECT_NEAR(corner.b * 255, 120, 1);
}

// The camera source lives on after the manager, so the manager has to remove its handlers from
// both of the source's events when it is destroyed.
TEST_F(CvDetectionManagerTest, ADestroyedManagerLeavesTheFrameSourceEvents) {
    Build(nullptr);
    ASSERT_TRUE(camera_->captureProcessFrame.HasHandlers());
    engine::Destroy(manager_);
    engine_.RunFrames(1);
    EXPECT_FALSE(camera_->captureProcessFrame.HasHandlers());
    EXPECT_FALSE(camera_->capturePreviewTexture.HasHandlers());
    // Nothing is compared after this call. It has to return normally with no manager left to
    // receive the frame.
    camera_->AnnounceProcessFrame(MakeFrame(256, 144));
}

}  // namespace
}  // namespace Lumo

namespace Lumo {
namespace {

TEST_F(CvDetectionManagerTest, TheOutputImageIsFittedToItsParentAndMirrored) {
    struct Case {
        const char* name;
        OutputImageFitMode mode;
        bool mirrored;
        glm::vec2 expectedSize;
    } cases[] = {
        {"fit", OutputImageFitMode::AspectFitToParent, true, {400, 225}},
        {"fill", OutputImageFitMode::AspectFillToParent, false, {533.333f, 300}},
    };
    for (const Case& c : cases) {
        engine::ui::RawImage* image = nullptr;
        // The scene is built again for each case, so image, camera_ and manager_ point to new
        // components in every round.
        Build([&](CvDetectionManager& manager, engine::GameObject&) {
            auto& parent = engine::GameObject::Create("Parent");
            auto& parentRect = parent.AddComponent<engine::ui::RectTransform>();
            parentRect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, 400);
            parentRect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, 300);
            auto& child = engine::GameObject::Create("Output", &parent);
            image = &child.AddComponent<engine::ui::RawImage>();
            manager.outputImage = image;
            manager.outputImageFitMode = c.mode;
        });
        // The sizes are read only after this call, since the texture brings the ratio that the
        // image is fitted to.
        camera_->AnnouncePreviewTexture(std::make_shared<engine::Texture>(320, 180), c.mirrored);
        const glm::vec2 size = image->rectTransform().rect().size();
        EXPECT_NEAR(size.x, c.expectedSize.x, 0.01) << c.name;
        EXPECT_NEAR(size.y, c.expectedSize.y, 0.01) << c.name;
        // Mirroring is done by a negative horizontal scale, which leaves the size of the rectangle
        // as computed.
        EXPECT_EQ(image->transform().localScale().x, c.mirrored ? -1.0f : 1.0f) << c.name;
        EXPECT_EQ(image->texture().width, 320) << c.name;
    }
}

}  // namespace
}  // namespace Lumo

namespace Lumo {
namespace {

// Follows pictures all the way from the camera service to the pose event, where the other tests
// begin at the camera source. Permission and camera must be set up before Build, because the
// manager asks for them when it starts.
TEST_F(CvDetectionManagerTest, CameraPicturesBecomePoseDetectionsOfTheProcessFrame) {
    cameraService_->permissionAnswer = true;
    cameraService_->cameras.push_back({"cam0", true});
    Build(nullptr);
    engine_.RunFrames(3);
    ASSERT_EQ(cameraService_->runningId(), "cam0");
    std::vector<std::shared_ptr<PoseDetection>> detections;
    manager_->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> d) { detections.push_back(d); });
    // Four bytes for each pixel of a 1280x720 RGBA picture, all with the same value. The content
    // does not matter, as the poses come from the fake detector.
    const std::vector<uint8_t> rgba(1280 * 720 * 4, 90);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(cameraService_->DeliverFrame(rgba.data(), 1280, 720));
        // One picture and then one engine frame, so each picture is handled before the next
        // arrives: ten deliveries give ten detections.
        engine_.RunFrames(1, 1.0 / 15.0);
    }
    ASSERT_EQ(detections.size(), 10u);
    // The 1280x720 picture is reduced by 5 in both directions, which gives 256x144 and keeps the
    // 16:9 ratio.
    EXPECT_EQ(detections.back()->frameSize, glm::vec2(256, 144));
    ASSERT_NE(detections.back()->GetPlayerPose(0), nullptr);
    // The time stamps must move forward with the engine's clock over the ten frames.
    EXPECT_GT(detections.back()->GetPlayerPose(0)->frameTime, detections.front()->GetPlayerPose(0)->frameTime);
    ASSERT_NE(manager_->coreDetector->poseEngine, nullptr);
    EXPECT_EQ(manager_->coreDetector->poseEngine->GetPoseDetectorInputSize(), cv::Size2d(256, 144));
}

}  // namespace
}  // namespace Lumo

namespace Lumo {
namespace {

// A second call while an adjuster is open must not create another one. The open adjuster works on
// the manager's own objects, namely its persisted adjustment and a pointer to its frame event, so
// it depends on the manager staying alive.
TEST_F(CvDetectionManagerTest, TheViewportAdjusterOpensOnceOnThePersistedAdjustment) {
    Build([](CvDetectionManager& manager, engine::GameObject&) {
        // The template carries a function that fills the new root object, so the adjuster
        // component exists only once the template has been instantiated.
        manager.viewportAdjusterTemplate = std::make_shared<engine::Prefab>(
            engine::Prefab{"Adjuster", [](engine::GameObject& root) { root.AddComponent<FrameViewportAdjuster>(); }});
    });
    manager_->ShowViewportAdjuster();
    manager_->ShowViewportAdjuster();
    const auto adjusters = engine::FindObjectsOfType<FrameViewportAdjuster>(true);
    ASSERT_EQ(adjusters.size(), 1u);
    EXPECT_EQ(adjusters[0]->adjustment, manager_->persistedViewportAdjustment);
    EXPECT_EQ(adjusters[0]->captureCameraFrame, &manager_->captureCameraFrame);
    EXPECT_EQ(adjusters[0]->detectionManager.get(), manager_);
}

// A trigger typed on the remote opens the adjuster, in internal builds only.
TEST_F(CvDetectionManagerTest, ATypedTriggerSequenceOpensTheAdjusterOnlyWithInternalFeatures) {
    for (const bool internal : {false, true}) {
        SCOPED_TRACE(internal ? "internal features on" : "internal features off");
        // The options are shared by the whole process, so the old value is kept and put back at
        // the end of each round.
        const bool before = GlobalOptions::shared().enableInternalFeatures;
        // Set before Build, so the manager already sees it when it starts.
        GlobalOptions::shared().enableInternalFeatures = internal;
        Build([](CvDetectionManager& manager, engine::GameObject&) {
            manager.viewportAdjusterTemplate = std::make_shared<engine::Prefab>(
                engine::Prefab{"Adjuster", [](engine::GameObject& root) { root.AddComponent<FrameViewportAdjuster>(); }});
            auto trigger = std::make_shared<InputKeySequence>();
            trigger->keySequence = {engine::KeyCode::UpArrow, engine::KeyCode::UpArrow, engine::KeyCode::JoystickButton0};
            // Called by hand, because a trigger filled in by code has not been through
            // deserialization.
            trigger->OnAfterDeserialize();
            manager.viewportAdjusterTriggers.push_back(trigger);
        });
        for (engine::KeyCode key : {engine::KeyCode::UpArrow, engine::KeyCode::UpArrow}) {
            engine_.PressKey(key);
            // Two frames of 0.1 s pass after each key, so every press is handled separately and
            // the same arrow pressed twice counts as two steps.
            engine_.RunFrames(2, 0.1);
        }
        EXPECT_TRUE(engine::FindObjectsOfType<FrameViewportAdjuster>(true).empty()) << "not before the last key";
        // The sequence ends with JoystickButton0, yet Return is pressed: the trigger has to accept
        // it in place of that button.
        engine_.PressKey(engine::KeyCode::Return);
        engine_.RunFrames(2, 0.1);
        EXPECT_EQ(engine::FindObjectsOfType<FrameViewportAdjuster>(true).size(), internal ? 1u : 0u);
        GlobalOptions::shared().enableInternalFeatures = before;
    }
}

// The template is optional. Without one the call returns normally and opens nothing.
TEST_F(CvDetectionManagerTest, WithoutATemplateNoAdjusterOpens) {
    Build(nullptr);
    manager_->ShowViewportAdjuster();
    EXPECT_TRUE(engine::FindObjectsOfType<FrameViewportAdjuster>(true).empty());
}

}  // namespace
}  // namespace Lumo
