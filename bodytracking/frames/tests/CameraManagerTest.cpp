/*
 * Checks the two kinds of camera session that CameraManager makes by swapping the camera library's
 * function table for one that logs calls as text. The fixture installs that table and empties the
 * log before a test, so the exact sequence of calls can be compared. A pixel-buffer session is
 * expected to configure the library while it is created. An external-texture session is expected
 * to send nothing at creation or at Open and to work through render events once Run starts. The
 * log is one static list shared by all tests, so a test that loops over cases has to empty it
 * between them.
 */
#include "bodytracking/frames/CameraManager.h"

#include "bodytracking/frames/OrientationUtil.h"
#include "engine/testing/TestEngine.h"
#include "platform/camera/RenderingPlugin.h"
#include "platform/camera/TrovaCameraBridgeApi.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Lumo {
namespace {

// A camera library that only records the calls made into it, in order.
struct RecordingBridge {
    // Returned by reference, because the lambdas in the table capture nothing and can reach the
    // log only through this static list.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> list;
        return list;
    }
    static void Call(std::string text) { calls().push_back(std::move(text)); }

    static const TrovaCameraBridgeApi& Api() {
        // The table is filled by position, so the lambdas must stand in the order in which
        // TrovaCameraBridgeApi takes them. Several share the signature void(int32_t); swapping two
        // of those would still compile and would log the wrong name.
        static const TrovaCameraBridgeApi api{
            [] { Call("InitBridge"); },
            [] { Call("CreateCamera"); },
            [](int32_t w, int32_t h) { Call(fmt::format("SetPreviewSize {}x{}", w, h)); },
            [](int32_t front) { Call(fmt::format("SetIsFrontCamera {}", front)); },
            [](int32_t fps) { Call(fmt::format("SetTargetFps {}", fps)); },
            [](int32_t handle) { Call(fmt::format("SetIsHandleOrientation {}", handle)); },
            [](int32_t degree) { Call(fmt::format("SetScreenOrientation {}", degree)); },
            [](TrovaCameraBridge_OnFrameAvailable, void*) -> int32_t {
                // The frame callback and its context pointer are dropped, so this library never
                // delivers a picture.
                Call("OpenCamera");
                return 1;
            },
            [](int32_t* w, int32_t* h) {
                Call("GetCurrentSize");
                *w = 640;
                *h = 480;
            },
            []() -> int32_t {
                // The frame rate query that follows is answered without being logged, so reading
                // it does not disturb a comparison of the whole list.
                Call("GetSensorOrientation");
                return 90;
            },
            []() -> float { return 24.5f; },
            [] { Call("CloseCamera"); },
        };
        return api;
    }
};

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingBridge::calls().clear();
        TrovaCameraBridgeApi::Use(&RecordingBridge::Api());
    }
    void TearDown() override {
        TrovaCameraBridgeApi::Use(nullptr);
        // The orientation is static state as well: the last orientation case would otherwise leave
        // 9 behind for the tests that run later.
        OrientationUtil::SetScreenOrientation(0);
    }
    const std::vector<std::string>& calls() const { return RecordingBridge::calls(); }

    engine::testing::TestEngine test;
};

TEST_F(CameraManagerTest, APixelBufferSessionIsConfiguredAt30FpsForTheScreensCurrentOrientation) {
    struct Case {
        const char* name;
        int screenOrientation;
        bool front;
        int degrees;
    };
    // Codes 1 to 4 map to 0, 180, 270 and 90 degrees; 0 and the out-of-range 9 both fall back to
    // 0.
    const Case cases[] = {
        {"portrait, front", 1, true, 0},
        {"portrait upside down, rear", 2, false, 180},
        {"landscape left, front", 3, true, 270},
        {"landscape right, rear", 4, false, 90},
        {"unknown orientation", 0, true, 0},
        {"invalid value", 9, true, 0},
    };
    for (const Case& c : cases) {
        // SetUp empties the log once per test, not once per case. Whatever the previous case
        // logged, including anything sent when its camera went out of scope, has to go before the
        // list is compared.
        RecordingBridge::calls().clear();
        // Must come before the camera is made, because the degrees are sent to the library during
        // creation.
        OrientationUtil::SetScreenOrientation(c.screenOrientation);
        auto camera = CameraManager::CreatePixelBufferCamera(1920, 1080, c.front);
        // For code 3 with the front camera the list ends in "SetIsHandleOrientation 1" and
        // "SetScreenOrientation 270". Comparing whole lists checks the order and also that nothing
        // more, such as OpenCamera, was sent.
        const std::vector<std::string> expected = {
            "InitBridge",       "CreateCamera",    "SetPreviewSize 1920x1080", fmt::format("SetIsFrontCamera {}", c.front ? 1 : 0),
            "SetTargetFps 30", "SetIsHandleOrientation 1", fmt::format("SetScreenOrientation {}", c.degrees)};
        EXPECT_EQ(calls(), expected) << c.name;
        EXPECT_EQ(camera->targetWidth, 1920) << c.name;
        EXPECT_EQ(camera->targetHeight, 1080) << c.name;
        EXPECT_EQ(camera->targetFps, 30) << c.name;
        EXPECT_EQ(camera->screenOrientation, c.degrees) << c.name;
        // The recording table would answer 90, so -1 shows that the sensor has not been asked yet.
        EXPECT_EQ(camera->sensorOrientation, -1) << c.name << ": read only when opened";
    }
}

TEST_F(CameraManagerTest, AnExternalTextureSessionNeverOpensTheLibraryAndGivesATextureOfItsTargetSize) {
    auto camera = CameraManager::CreateExternalTextureCamera(1920, 1080);
    EXPECT_TRUE(calls().empty()) << "nothing is sent to the library when it is made";
    EXPECT_EQ(camera->targetFps, 30);

    int32_t handedW = 0, handedH = 0;
    // Taken before Open and compared afterwards, rather than expecting null, so the test does not
    // depend on what was handed to the plugin earlier.
    void* handedBefore = RenderingPlugin_CurrentTexture(&handedW, &handedH);
    bool called = false;
    const std::shared_ptr<engine::Texture> texture =
        camera->Open([&](const uint8_t*, int32_t, int32_t) { called = true; });
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, camera->camTexture);
    EXPECT_EQ(texture->width(), 1920);
    EXPECT_EQ(texture->height(), 1080);
    EXPECT_TRUE(calls().empty()) << "Open ignores the callback and does not open the camera";
    EXPECT_EQ(camera->callbackHandle, nullptr);
    EXPECT_EQ(RenderingPlugin_CurrentTexture(&handedW, &handedH), handedBefore) << "no texture is handed to the render plugin";

    // Open starts no render loop.
    const int64_t before = RenderingPlugin_RenderEventCount(ExternalTextureCamera::kRenderEventId);
    test.RunFrames(3);
    EXPECT_EQ(RenderingPlugin_RenderEventCount(ExternalTextureCamera::kRenderEventId), before);
    EXPECT_FALSE(called);
}

TEST_F(CameraManagerTest, AnExternalTextureSessionsRunSendsEventOneEveryFrameUntilCancelled) {
    auto camera = CameraManager::CreateExternalTextureCamera(1280, 720);
    camera->Open(nullptr);
    // The counts add up over the life of the process, so the test works with differences from
    // these starting values.
    const int64_t ones = RenderingPlugin_RenderEventCount(1);
    const int64_t twos = RenderingPlugin_RenderEventCount(2);
    engine::CancellationSource cancel;
    engine::Task<> run = camera->Run(cancel.Token());
    EXPECT_EQ(RenderingPlugin_RenderEventCount(1), ones + 1) << "the first event at once";
    // One event from the start of Run and four from these frames make the five expected below.
    test.RunFrames(4);
    EXPECT_EQ(RenderingPlugin_RenderEventCount(1), ones + 5) << "then one per engine frame";
    EXPECT_EQ(RenderingPlugin_RenderEventCount(2), twos) << "the pixel-buffer id is never sent";
    EXPECT_TRUE(run.IsPending());

    // The two frames after the cancel let the task finish, and would show up any event still being
    // sent.
    cancel.Cancel();
    test.RunFrames(2);
    EXPECT_FALSE(run.IsPending());
    EXPECT_EQ(RenderingPlugin_RenderEventCount(1), ones + 5) << "no event after the cancel";
    EXPECT_EQ(test.log().Count("Cancel Run Task"), 1);
}

TEST_F(CameraManagerTest, ClosingAnExternalTextureSessionReleasesItsTextureOnce) {
    auto camera = CameraManager::CreateExternalTextureCamera(640, 360);
    // A weak pointer keeps the test from owning the texture. The pointer returned by Open dies at
    // the end of this statement, so expired() after Close proves that the session gave up the last
    // reference.
    std::weak_ptr<engine::Texture> texture = camera->Open(nullptr);
    EXPECT_FLOAT_EQ(camera->Fps(), 24.5f) << "the library's measured rate";
    camera->Close();
    EXPECT_EQ(camera->camTexture, nullptr);
    EXPECT_TRUE(texture.expired());
    EXPECT_EQ(test.log().Count("TrovaCamera: Close"), 1);
    camera.reset();
    EXPECT_EQ(test.log().Count("TrovaCamera: Close"), 1) << "destroying a closed session closes nothing again";
    // Counted after the session is destroyed, so it covers both Close and the destructor.
    // CloseCamera is expected even though this kind of session did not open the library's camera.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "CloseCamera"), 1);
}

}  // namespace
}  // namespace Lumo
