/*
 * Tests the webcam layer on top of a scripted camera service, so permission answers, start
 * failures and frames are all under the test's control. The system lists the service's cameras and
 * creates one by name; Play starts it on the service with the requested size and rate. Frames
 * pushed into the service then show up through the camera object until Stop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/camera/ScriptedCameraService.h"
#include "platform/camera/WebCamera.h"

namespace {

using platform::CameraServiceWebCamSystem;
using platform::ScriptedCameraService;

// One front and one rear camera. The service is shared, so a test can keep changing it after
// handing it to the system.
std::shared_ptr<ScriptedCameraService> TwoCameras() {
    auto service = std::make_shared<ScriptedCameraService>();
    service->cameras = {{"/dev/video0", true}, {"/dev/video2", false}};
    return service;
}

TEST(WebCameraTest, ListsTheServiceCamerasAndAsksItsPermission) {
    auto service = TwoCameras();
    CameraServiceWebCamSystem system(service);
    const auto devices = system.devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "/dev/video0");
    EXPECT_TRUE(devices[0].isFrontFacing);
    EXPECT_FALSE(devices[1].isFrontFacing);

    // Nothing is granted until a request has been made, even though the service would answer yes.
    EXPECT_FALSE(system.HasAuthorization());
    bool answered = false;
    system.RequestAuthorization([&] { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(system.HasAuthorization());
    EXPECT_EQ(service->permissionRequests, 1);

    // A later denial replaces the earlier grant, and a request with an empty callback is accepted.
    service->permissionAnswer = false;
    system.RequestAuthorization({});
    EXPECT_FALSE(system.HasAuthorization());
}

TEST(WebCameraTest, PlaysTheCameraAndKeepsItsNewestPicture) {
    auto service = TwoCameras();
    CameraServiceWebCamSystem system(service);
    auto camera = system.Create("/dev/video2", 640, 480, 30);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->isPlaying());
    camera->Play();
    ASSERT_TRUE(camera->isPlaying());
    EXPECT_EQ(service->runningId(), "/dev/video2");
    EXPECT_EQ(service->settings["/dev/video2"].previewWidth, 640);
    EXPECT_EQ(service->settings["/dev/video2"].previewHeight, 480);
    EXPECT_EQ(service->settings["/dev/video2"].fps, 30);
    EXPECT_FALSE(camera->didUpdateThisFrame());

    // Each picture is 2 * 1 * 4 = 8 bytes; the different fill values show which one is returned.
    const std::vector<std::uint8_t> first(2 * 1 * 4, 10), second(2 * 1 * 4, 20);
    ASSERT_TRUE(service->DeliverFrame(first.data(), 2, 1));
    // Arrives before the first was read, so the first is dropped and not queued.
    ASSERT_TRUE(service->DeliverFrame(second.data(), 2, 1));
    EXPECT_TRUE(camera->didUpdateThisFrame());
    EXPECT_EQ(camera->width(), 2);
    EXPECT_EQ(camera->height(), 1);
    std::vector<std::uint8_t> pixels;
    camera->GetPixels32(pixels);
    EXPECT_EQ(pixels, second);
    EXPECT_FALSE(camera->didUpdateThisFrame()) << "until the next picture";

    camera->Stop();
    EXPECT_FALSE(camera->isPlaying());
    EXPECT_EQ(service->stops, 1);
    EXPECT_FALSE(service->DeliverFrame(first.data(), 2, 1));
}

TEST(WebCameraTest, AnUnknownOrFailingCameraIsReported) {
    auto service = TwoCameras();
    CameraServiceWebCamSystem system(service);
    // An unlisted name fails at Create, while a camera that cannot start is still created and
    // shows the failure only after Play.
    EXPECT_EQ(system.Create("/dev/video9", 640, 480, 30), nullptr);
    service->startFails = true;
    auto camera = system.Create("/dev/video0", 640, 480, 30);
    ASSERT_NE(camera, nullptr);
    camera->Play();
    EXPECT_FALSE(camera->isPlaying());
}

}  // namespace
