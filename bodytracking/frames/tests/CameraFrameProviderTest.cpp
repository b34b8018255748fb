/*
 * Drives a CameraFrameProvider against a scripted camera service and checks which camera it opens,
 * with what settings, and what it announces. Most tests build the provider with
 * MakeProvider(false), adjust its fields, and then run engine frames, because permission, start
 * and timeout advance with those frames. Pictures are pushed in through Deliver, and the results
 * are read from the fixture's announced lists, the service's counters and the log. A few tests
 * call the provider's decision and size methods directly and run no frames.
 */
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"
#include "bodytracking/frames/tests/CameraTestSupport.h"
#include "platform/camera/ScriptedCameraService.h"
#include "platform/camera/WebCamera.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace Lumo::testing {
namespace {

using platform::CameraCriterion;

// A width x height RGBA picture, bottom row first, every byte `value`.
std::vector<uint8_t> Picture(int width, int height, uint8_t value = 100) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, value);
}

class CameraFrameProviderTest : public CameraProviderFixture {
protected:
    // The rear camera is listed first, so a test that ends on front-0 proves the list was filtered
    // and not just read from the top. The wider front camera comes last, which sets the default
    // choice apart from the choice in compatibility mode.
    void SetUp() override {
        CameraProviderFixture::SetUp();
        service->cameras = {{"rear-0", false, 60, 40}, {"front-0", true, 50, 40}, {"front-wide", true, 90, 60}};
    }
    // Returns the service's answer, which is false when no camera is running. The pixels live only
    // until this function returns, so nothing may keep a pointer to them.
    bool Deliver(int width, int height) {
        auto picture = Picture(width, height);
        return service->DeliverFrame(picture.data(), width, height);
    }
};

TEST_F(CameraFrameProviderTest, StartsTheFrontCameraOfTheServiceAt1280x720And30Fps) {
    MakeProvider(false);
    bool permission = false;
    // Added before the first frame runs, because the permission answer arrives during that frame.
    provider->CameraPermissionInformationReceived.Add([&](bool granted) { permission = granted; });
    test->RunFrames(1);
    EXPECT_TRUE(permission);
    EXPECT_TRUE(provider->hasPermission);
    EXPECT_TRUE(provider->isStarted);
    // One query means the front camera was found at once and no fallback was tried.
    EXPECT_EQ(service->queries, std::vector<CameraCriterion>{CameraCriterion::Front});
    ASSERT_EQ(service->runningId(), "front-0");
    const auto& s = service->settings["front-0"];
    EXPECT_EQ(s.previewWidth, 1280);
    EXPECT_EQ(s.previewHeight, 720);
    EXPECT_EQ(s.photoWidth, 1280);
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.orientation, 3);
    EXPECT_EQ(provider->shouldFlipH, provider->preprocessorSymbols.IsEditor) << "found as asked: mirrored only in editor builds";
    EXPECT_TRUE(test->log().Contains("Start Camera, orientation: LandscapeLeft"));
    EXPECT_TRUE(test->log().Contains("Cameras found: 2"));
    EXPECT_TRUE(test->log().Contains("Starting camera: front-0"));

    // No engine frame is run between the delivery and the checks, so the picture must be handled
    // inside the call. The shorter edge becomes 144, and 1280 * 144 / 720 gives the 256.
    ASSERT_TRUE(Deliver(1280, 720));
    ASSERT_EQ(announced.frames.size(), 1u) << "the service's pictures go straight through, on the main thread";
    EXPECT_EQ(announced.frames[0].size(), cv::Size(256, 144));
    EXPECT_EQ(announced.previews.size(), 1u);
    EXPECT_TRUE(provider->isFirstFrameReceived);
    ASSERT_TRUE(Deliver(720, 1280));
    EXPECT_EQ(announced.frames[1].size(), cv::Size(144, 256)) << "portrait";
}

TEST_F(CameraFrameProviderTest, AMissingFrontCameraFallsBackToAnyAndIsMirrored) {
    service->cameras = {{"rear-0", false, 60, 40}};
    MakeProvider(false);
    // Outside the editor a camera found as asked is not mirrored, so the true flag below can only
    // come from the fallback.
    provider->preprocessorSymbols.IsEditor = false;
    test->RunFrames(1);
    EXPECT_EQ(service->queries, (std::vector<CameraCriterion>{CameraCriterion::Front, CameraCriterion::Any}));
    EXPECT_TRUE(test->log().Contains("Front camera not found. Fallback to any cameras."));
    EXPECT_EQ(service->runningId(), "rear-0");
    EXPECT_TRUE(provider->shouldFlipH);
}

TEST_F(CameraFrameProviderTest, UseWidestPicksTheLargestFieldOfView) {
    struct Case {
        const char* name;
        std::vector<platform::CameraDevice> cameras;
        std::string expected;
    };
    // In the second row 60x40 and 40x60 tie, and the earlier camera stays. In the third row
    // neither camera has a usable field of view, so the 10 of the second camera must not win over
    // the zeros of the first.
    const std::vector<Case> cases = {
        {"widest wins", {{"a", true, 50, 40}, {"b", true, 90, 60}, {"c", true, 70, 50}}, "b"},
        {"first of equals", {{"a", true, 60, 40}, {"b", true, 40, 60}}, "a"},
        {"unknown fields keep the first", {{"a", true, 0, 0}, {"b", true, -5, 10}}, "a"},
    };
    for (const auto& c : cases) {
        // A new service for each row keeps the camera started by the previous row's provider out
        // of runningId.
        service = std::make_shared<platform::ScriptedCameraService>();
        service->cameras = c.cameras;
        MakeProvider(false);
        provider->cameraSelectionStrategy = CameraFrameProvider::CameraSelectionStrategy::UseWidest;
        test->RunFrames(1);
        EXPECT_EQ(service->runningId(), c.expected) << c.name;
        ASSERT_NE(provider->device(), nullptr);
        EXPECT_EQ(provider->device()->uniqueId, c.expected) << c.name;
    }
}

TEST_F(CameraFrameProviderTest, RefusedPermissionLeavesTheProviderUnstarted) {
    service->permissionAnswer = false;
    MakeProvider(false);
    std::vector<bool> answers;
    provider->CameraPermissionInformationReceived.Add([&](bool granted) { answers.push_back(granted); });
    // Three frames with a single answer and a single error show that a refusal is final and is not
    // asked again on each frame. The empty query list shows that no camera is even looked up
    // without permission.
    test->RunFrames(3);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "User did not grant camera permissions"), 1);
    EXPECT_FALSE(provider->isStarted);
    EXPECT_TRUE(service->queries.empty());
    // A screen turn before any answer tries a start without permission.
    OrientationUtil::SetScreenOrientation(4);
    test->RunFrames(1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "No camera permission."), 1);
    EXPECT_TRUE(service->started.empty());
}

TEST_F(CameraFrameProviderTest, APermissionRequestLeftUnansweredWaitsAndEndsWithTheProvider) {
    // An empty answer leaves the request open. Ten frames later there is still one request, so the
    // provider waits for the answer and does not ask again.
    service->permissionAnswer.reset();
    MakeProvider(false);
    test->RunFrames(10);
    EXPECT_EQ(service->permissionRequests, 1);
    EXPECT_FALSE(provider->hasPermission);
    EXPECT_TRUE(service->started.empty());
    // Destroys the provider while its start is still waiting. That wait has to end quietly, which
    // the count of unobserved failures checks.
    engine::Destroy(&provider->gameObject());
    test->RunFrames(2);
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(CameraFrameProviderTest, NoCameraBailsOutButCountsAsStartedAndTheTimeoutKeepsTrying) {
    service->cameras.clear();
    MakeProvider(false);
    provider->timeout = 2.0f;
    test->RunFrames(1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "Camera not found. Bailing out."), 1);
    EXPECT_FALSE(provider->isStarted) << "started only after the first-picture wait";
    // 121 frames of 1/60 s are just over the 2 s timeout, so exactly one restart fits in. It fails
    // like the first start, which makes the second "Bailing out" error. The next 120 frames add
    // another 2 s and one more timeout.
    test->RunFrames(121, 1.0 / 60.0);
    EXPECT_TRUE(provider->isStarted);
    EXPECT_EQ(test->log().Count("CameraFrameProvider: camera timeout reach. Restarting camera"), 1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "Camera not found. Bailing out."), 2);
    test->RunFrames(120, 1.0 / 60.0);
    EXPECT_EQ(test->log().Count("camera timeout reach"), 2) << "every timeout seconds";
}

TEST_F(CameraFrameProviderTest, WithoutTimeoutACameraThatNeverDeliversIsNeverRestarted) {
    MakeProvider(false);
    // 600 frames are 10 seconds, well past the 1 and 2 second timeouts used in the neighbouring
    // tests.
    test->RunFrames(600, 1.0 / 60.0);
    EXPECT_EQ(service->started.size(), 1u);
    EXPECT_EQ(test->log().Count("camera timeout reach"), 0);
}

TEST_F(CameraFrameProviderTest, APictureBeforeTheTimeoutPreventsTheRestart) {
    MakeProvider(false);
    provider->timeout = 1.0f;
    test->RunFrames(1);
    // The picture comes after the first frame, when the camera is running. The 70 frames that
    // follow last about 1.17 s, so the 1 s timeout would have fired without it.
    Deliver(64, 36);
    test->RunFrames(70, 1.0 / 60.0);
    EXPECT_EQ(service->started.size(), 1u);
    EXPECT_EQ(test->log().Count("camera timeout reach"), 0);
}

// Restarts follow the resolved orientation, not the raw reading. The readings 4, 0 and 5 resolve
// to 4, 3 and 3, so only the step from 4 to 3 restarts the camera, and the raw change from 0 to 5
// does nothing.
TEST_F(CameraFrameProviderTest, ScreenTurnsRestartTheCameraButTheFirstReadingDoesNot) {
    OrientationUtil::SetScreenOrientation(4);
    MakeProvider(false);
    test->RunFrames(1);
    EXPECT_EQ(provider->latestValidScreenOrientation, 4);
    EXPECT_EQ(service->started.size(), 1u) << "the first valid reading never restarts";
    OrientationUtil::SetScreenOrientation(0);  // no reading: the fallback, landscape left
    test->RunFrames(1);
    EXPECT_EQ(service->started.size(), 2u);
    EXPECT_EQ(service->stops, 1) << "the old camera is stopped first";
    EXPECT_EQ(service->settings["front-0"].orientation, 3);
    OrientationUtil::SetScreenOrientation(5);
    test->RunFrames(1);
    EXPECT_EQ(service->started.size(), 2u) << "5 is no valid reading either: still landscape left";
}

TEST_F(CameraFrameProviderTest, AnInvalidFallbackOrientationOpensNoCamera) {
    MakeProvider(false);
    // 0 is no valid screen reading, and it is refused as a fallback too. The start then ends
    // before a camera is opened.
    provider->fallbackOrientation = 0;
    test->RunFrames(1);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "fallbackOrientation must be a valid orientation."), 1);
    EXPECT_TRUE(service->started.empty());
    EXPECT_FALSE(provider->isStarted);
}

TEST_F(CameraFrameProviderTest, TheCompatibilityModePlaysAWebCameraOfTheCameraService) {
    MakeProvider(false);
    provider->forceCompatibilityMode = true;
    provider->webCamSystem = std::make_shared<platform::CameraServiceWebCamSystem>(service);
    // The compatibility start needs more than the single frame that the service path gets by with
    // in the other tests.
    test->RunFrames(3);
    ASSERT_TRUE(provider->isStarted);
    EXPECT_EQ(service->runningId(), "front-wide") << "the last front-facing camera listed";
    EXPECT_EQ(service->settings["front-wide"].previewWidth, 1280);
    ASSERT_TRUE(Deliver(1280, 720));
    // Unlike the service path, a web camera picture is picked up on an engine frame, so one has to
    // run before anything is announced.
    test->RunFrames(1);
    ASSERT_EQ(announced.frames.size(), 1u);
    EXPECT_EQ(announced.frames[0].size(), cv::Size(256, 144));
    EXPECT_TRUE(provider->isFirstFrameReceived);
    test->RunFrames(2);
    EXPECT_EQ(announced.frames.size(), 1u) << "one picture, one process frame";
}

TEST_F(CameraFrameProviderTest, WithNoWebCameraListedTheCompatibilityStartEndsWithAnError) {
    MakeProvider(false);
    provider->forceCompatibilityMode = true;
    // Two services are in play: the fixture's lists cameras, this one lists none. Their separate
    // request counters show which of them was asked for permission.
    auto none = std::make_shared<platform::ScriptedCameraService>();
    provider->webCamSystem = std::make_shared<platform::CameraServiceWebCamSystem>(none);
    test->RunFrames(3);
    EXPECT_TRUE(provider->hasPermission);
    EXPECT_FALSE(provider->isStarted);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "no web camera"), 1);
    EXPECT_EQ(service->permissionRequests, 0) << "the web camera asks its own authorization";
    EXPECT_EQ(none->permissionRequests, 1);
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(CameraFrameProviderTest, SourceChoice) {
    struct Case {
        const char* name;
        bool force, useTrova, globalTrova;
        bool trova, service;
    };
    // The rows fit two rules. The service is used whenever compatibility is not forced. The native
    // camera is used when the global option is on, or when it is asked for and compatibility is
    // not forced. Both answers can be true at once, as in the second row.
    const std::vector<Case> cases = {
        {"defaults: service", false, false, false, false, true},
        {"asked for the native camera", false, true, false, true, true},
        {"compatibility wins over the asset", true, true, false, false, false},
        {"the device rule wins over compatibility", true, false, true, true, false},
    };
    MakeProvider(false);
    for (const auto& c : cases) {
        provider->forceCompatibilityMode = c.force;
        provider->useTrovaCamera->value = c.useTrova;
        GlobalOptions::shared().enableTrovaCamera = c.globalTrova;
        EXPECT_EQ(provider->ShouldUseTrovaCamera(), c.trova) << c.name;
        EXPECT_EQ(provider->ShouldUseCameraService(), c.service) << c.name;
    }
    // The options object is shared by the whole process, so a value left on would change the
    // camera choice in later tests.
    GlobalOptions::shared().enableTrovaCamera = false;
}

TEST_F(CameraFrameProviderTest, ProcessFrameSizes) {
    struct Case {
        const char* name;
        int width, height;
        bool highRes, ignore;
        ProcessFrameShorterEdgeLength length;
        cv::Size expected;
    };
    // The shorter edge is scaled to a set length and the other edge follows the ratio: 1000x750 at
    // 360 gives 1000 * 360 / 750 = 480. High resolution means 360 unless ignore is set; then the
    // length comes from the enum, and Max leaves the picture unscaled. With a zero edge, that edge
    // counts as the shorter one and gets 144, while the other becomes 0, so there is no division
    // by zero.
    const std::vector<Case> cases = {
        {"720p", 1280, 720, false, false, ProcessFrameShorterEdgeLength::Low_144, {256, 144}},
        {"720p high res", 1280, 720, true, false, ProcessFrameShorterEdgeLength::Low_144, {640, 360}},
        {"portrait", 720, 1280, false, false, ProcessFrameShorterEdgeLength::Low_144, {144, 256}},
        {"4:3 high res", 1000, 750, true, false, ProcessFrameShorterEdgeLength::Low_144, {480, 360}},
        {"ignore with max", 1280, 720, true, true, ProcessFrameShorterEdgeLength::Max, {1280, 720}},
        {"ignore with 720", 1920, 1080, true, true, ProcessFrameShorterEdgeLength::High_720, {1280, 720}},
        {"ignore with 144", 1280, 720, true, true, ProcessFrameShorterEdgeLength::Low_144, {256, 144}},
        {"square", 500, 500, false, false, ProcessFrameShorterEdgeLength::Low_144, {144, 144}},
        {"no width", 0, 720, false, false, ProcessFrameShorterEdgeLength::Low_144, {144, 0}},
        {"no height", 1280, 0, false, false, ProcessFrameShorterEdgeLength::Low_144, {0, 144}},
    };
    MakeProvider(false);
    for (const auto& c : cases) {
        highRes->value = c.highRes;
        provider->frameResConfig->ignoreHighResProcessFrame = c.ignore;
        provider->frameResConfig->shorterEdgeLength = c.length;
        EXPECT_EQ(provider->ComputeProcessFrameSize(c.width, c.height), c.expected) << c.name;
    }
}

TEST_F(CameraFrameProviderTest, TheResolutionCropIsAddedToTheViewport) {
    struct Case {
        const char* name;
        float percentage, padding;
        bool added;
        glm::vec3 value;
        const char* warning;
    };
    // The third component is the zoom, 100 / percentage, so 80 gives 1.25. The second is the
    // hidden share times (50 - padding) / 100: 0.2 * 0.5 = 0.1 for 80 with no padding. A
    // percentage of 20 is raised to 25, which gives zoom 4 and 0.75 * 0.5 = 0.375. A full frame or
    // an invalid percentage adds nothing.
    const std::vector<Case> cases = {
        {"whole frame", 100, 50, false, {}, nullptr},
        {"80 centred", 80, 50, true, {0, 0, 1.25f}, nullptr},
        {"80 all margin at the bottom", 80, 0, true, {0, 0.1f, 1.25f}, nullptr},
        {"20 keeps a quarter", 20, 0, true, {0, 0.375f, 4}, nullptr},
        {"zero", 0, 50, false, {}, "Invalid cropPercentage: 0"},
        {"negative", -5, 50, false, {}, "Invalid cropPercentage: -5"},
    };
    MakeProvider(false);
    for (const auto& c : cases) {
        test->log().Clear();
        auto persisted = std::make_shared<TransientFrameViewportAdjustment>();
        // Each row gets its own viewport, as adjustments would otherwise pile up from row to row.
        // The one already in it must stay first, and the crop is appended at index 1.
        provider->viewport = std::make_shared<FrameViewport>(std::vector<std::shared_ptr<FrameViewportAdjustment>>{persisted});
        provider->frameResConfig->cropPercentage = c.percentage;
        provider->frameResConfig->cropPaddingOnBottomPercentage = c.padding;
        provider->ApplyFrameResConfigToViewport();
        ASSERT_EQ(provider->viewport->adjustments.size(), c.added ? 2u : 1u) << c.name;
        if (c.added) {
            const glm::vec3 v = provider->viewport->adjustments[1]->GetValue();
            EXPECT_NEAR(v.x, c.value.x, 1e-6) << c.name;
            EXPECT_NEAR(v.y, c.value.y, 1e-6) << c.name;
            EXPECT_NEAR(v.z, c.value.z, 1e-6) << c.name;
        }
        if (c.warning) {
            EXPECT_EQ(test->log().Count(engine::LogLevel::Warning, c.warning), 1) << c.name;
        }
    }
    // Without a configuration the call must warn and return, not dereference null.
    provider->frameResConfig = nullptr;
    provider->ApplyFrameResConfigToViewport();
    EXPECT_EQ(test->log().Count(engine::LogLevel::Warning, "frameResConfig is null."), 1);
}

TEST_F(CameraFrameProviderTest, DeactivationStopsAndReactivationRestarts) {
    MakeProvider(false);
    test->RunFrames(1);
    // No frames are run between the switches and the checks, so the camera has to stop and start
    // inside SetActive itself.
    provider->gameObject().SetActive(false);
    EXPECT_FALSE(service->IsRunning("front-0"));
    EXPECT_FALSE(Deliver(64, 36));
    provider->gameObject().SetActive(true);
    EXPECT_TRUE(service->IsRunning("front-0"));
    EXPECT_EQ(service->started.size(), 2u);
}

TEST_F(CameraFrameProviderTest, ZeroSizePicturesOfTheServiceAreLoggedAndIgnored) {
    MakeProvider(false);
    test->RunFrames(1);
    // Covers two kinds of bad picture, null pixels with a good size and a width of zero, which
    // share one warning. The true result only says that a camera is running, not that the picture
    // was used.
    EXPECT_TRUE(service->DeliverFrame(nullptr, 1280, 720));
    EXPECT_TRUE(Deliver(0, 720));
    EXPECT_TRUE(announced.frames.empty());
    EXPECT_EQ(test->log().Count(engine::LogLevel::Warning, "zero size"), 1);
    EXPECT_TRUE(Deliver(64, 36));
    EXPECT_EQ(announced.frames.size(), 1u);
}

}  // namespace
}  // namespace Lumo::testing
