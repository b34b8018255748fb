/*
 * Checks the default camera service against whatever cameras the host has, the scripted service
 * against a fixed list, and the default webcam system against the service it mirrors. The tests on
 * real devices assume no number of cameras, so they hold on a machine without one. The scripted
 * test steps through Start, DeliverFrame and Stop by hand and counts what reaches the callback.
 */
#include "platform/camera/CameraService.h"
#include "platform/camera/ScriptedCameraService.h"
#include "platform/camera/WebCamera.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(V4l2CameraServiceTest, ListsOnlyCaptureDevicesAndRefusesAMissingOne) {
    engine::testing::LogCapture log;
    auto service = ICameraService::CreateDefault();
    bool granted = false;
    service->RequestPermission([&](bool answer) { granted = answer; });
    EXPECT_TRUE(granted) << "Linux has no camera permission prompt";
    EXPECT_TRUE(service->Query(CameraCriterion::Rear).devices.empty()) << "desktop cameras face the user";
    const CameraDeviceQuery any = service->Query(CameraCriterion::Any);
    for (const auto& camera : any.devices) EXPECT_EQ(camera.uniqueId.rfind("/dev/video", 0), 0u) << camera.uniqueId;
    // Ties the current device to the list being non-empty, so the check holds with and without a
    // camera.
    EXPECT_EQ(any.currentDevice() != nullptr, !any.devices.empty());

    EXPECT_FALSE(service->Start("/dev/jollyhop-no-such-camera", [](const uint8_t*, int32_t, int32_t, int64_t) {}));
    EXPECT_FALSE(service->IsRunning("/dev/jollyhop-no-such-camera"));
    // The failed start and the IsRunning query together may log this error just once. The count is
    // taken before the Stop below.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot open camera"), 1);
    service->Stop("/dev/jollyhop-no-such-camera");
}

TEST(ScriptedCameraServiceTest, QueriesByCriterionAndDeliversToTheRunningCamera) {
    ScriptedCameraService service;
    service.cameras = {{"rear", false, 60, 40}, {"front", true, 70, 50}};
    // "rear" is listed first, so getting "front" here shows that the query filters and does not
    // simply return the first entry.
    EXPECT_EQ(service.Query(CameraCriterion::Front).currentDevice()->uniqueId, "front");
    EXPECT_EQ(service.Query(CameraCriterion::Rear).currentDevice()->uniqueId, "rear");
    EXPECT_EQ(service.Query(CameraCriterion::Any).devices.size(), 2u);
    int frames = 0;
    EXPECT_FALSE(service.DeliverFrame(nullptr, 0, 0));
    // Adds the frame width: the one accepted 1x1 frame makes the total 1, and a second one after
    // Stop would make it 2.
    ASSERT_TRUE(service.Start("front", [&](const uint8_t*, int32_t w, int32_t, int64_t) { frames += w; }));
    EXPECT_TRUE(service.IsRunning("front"));
    uint8_t pixel[4] = {};
    EXPECT_TRUE(service.DeliverFrame(pixel, 1, 1));
    service.Stop("front");
    EXPECT_FALSE(service.DeliverFrame(pixel, 1, 1));
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(service.stops, 1);
}

TEST(WebCamSystemTest, TheDefaultListsTheCaptureDevicesOfTheCameraService) {
    auto system = IWebCamSystem::CreateDefault();
    std::vector<std::string> expected, listed;
    for (const auto& device : ICameraService::CreateDefault()->Query(CameraCriterion::Any).devices)
        expected.push_back(device.uniqueId);
    for (const auto& device : system->devices()) listed.push_back(device.name);
    // Vector equality also compares the order, so both sides must list the devices in the same
    // sequence.
    EXPECT_EQ(listed, expected);
    bool finished = false;
    system->RequestAuthorization([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(system->HasAuthorization());
    EXPECT_EQ(system->Create("/dev/not-a-camera", 1280, 720, 30), nullptr);
}

}  // namespace
}  // namespace platform
