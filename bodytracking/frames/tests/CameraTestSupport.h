/*
 * Gives the camera provider tests a scene with one provider in it and a record of what that
 * provider announces. SetUp installs the synthetic library and a scripted service; the test may
 * then change the service, calls MakeProvider, and runs a frame to start the provider. The
 * recorder subscribes while the scene is being built, so announcements made at the start are
 * caught too.
 */
#pragma once

#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/frames/OrientationUtil.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/testing/TestEngine.h"
#include "platform/camera/ScriptedCameraService.h"
#include "platform/camera/SyntheticCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Lumo::testing {

// What a frame source announced, copied at the time.
struct Announcements {
    struct Preview {
        // Shared, not copied: its pixels are those at the time of reading, while the sizes beside
        // it were fixed when it was announced.
        std::shared_ptr<engine::Texture> texture;
        int width, height;
        bool mirrored;
    };
    std::vector<Preview> previews;
    std::vector<cv::Mat> frames;

    // The handlers keep a pointer to this object, so it must stay in place for as long as the
    // provider can announce.
    void Listen(FrameProvider& provider) {
        provider.capturePreviewTexture.Add([this](const std::shared_ptr<engine::Texture>& texture, bool mirrored) {
            // A null texture is recorded as well, with size 0 x 0.
            previews.push_back({texture, texture ? texture->width() : 0, texture ? texture->height() : 0, mirrored});
        });
        // Copying a cv::Mat shares its pixels; the clone keeps them even if the provider writes
        // into the same image again.
        provider.captureProcessFrame.Add([this](const cv::Mat& frame) { frames.push_back(frame.clone()); });
    }
};

// A camera frame provider in a test scene on the synthetic native camera (or, with
// useNativeCamera false, on a scripted device camera service).
class CameraProviderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SyntheticCamera::Reset();
        TrovaCameraBridgeApi::Use(&platform::SyntheticCamera::Api());
        OrientationUtil::SetScreenOrientation(3);
        GlobalOptions::shared().enableTrovaCamera = false;
        service = std::make_shared<platform::ScriptedCameraService>();
    }
    void TearDown() override {
        // The engine goes first, so the provider is destroyed while the camera table and the
        // recorder it may still use exist.
        test.reset();
        TrovaCameraBridgeApi::Use(nullptr);
        platform::SyntheticCamera::Reset();
        OrientationUtil::SetScreenOrientation(0);
    }

    // Builds the scene; the provider starts itself at the next frame.
    void MakeProvider(bool useNativeCamera, bool frontCamera = true) {
        test = std::make_unique<engine::testing::TestEngine>();
        test->LoadScene([&](engine::Scene& scene) {
            provider = &scene.CreateGameObject("camera").AddComponent<CameraFrameProvider>();
            provider->frameResConfig = std::make_shared<ProcessFrameResConfig>();
            provider->useHighResProcessFrame = highRes;
            provider->useTrovaCamera = std::make_shared<ConfigurableBool>();
            provider->useTrovaCamera->value = useNativeCamera;
            provider->shouldUseFrontCamera = frontCamera;
            provider->cameraService = service;
            provider->viewport = std::make_shared<FrameViewport>();
            announced.Listen(*provider);
        });
    }

    std::unique_ptr<engine::testing::TestEngine> test;
    std::shared_ptr<platform::ScriptedCameraService> service;
    // The provider holds this same object, so a test can switch the resolution through it.
    std::shared_ptr<ConfigurableBool> highRes = std::make_shared<ConfigurableBool>();
    // Owned by the scene: it dangles once the engine is reset, and each MakeProvider replaces it.
    CameraFrameProvider* provider = nullptr;
    Announcements announced;
};

}  // namespace Lumo::testing
