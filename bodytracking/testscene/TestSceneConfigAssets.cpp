/*
 * Builds one set of configuration objects per process and hands out a reference to it, so that
 * users of the set change the same objects.
 */
#include "bodytracking/testscene/TestSceneConfigAssets.h"

#include "bodytracking/ball/BallDetectionConfig.h"
#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "bodytracking/records/ProcessFrameResConfig.h"

namespace Lumo {
namespace {

TestSceneConfigAssets Defaults() {
    TestSceneConfigAssets assets;
    assets.showLumoSettings = std::make_shared<ConfigurableBool>();
    assets.frameLoaderExtraRotation = std::make_shared<ConfigurableInt>();
    assets.ballDetectionConfig = std::make_shared<BallDetectionConfig>();
    assets.poseDetectionConfig = std::make_shared<PoseDetectionConfig>();
    assets.handDetectionConfig = std::make_shared<HandDetectionConfig>();
    assets.processFrameResConfig = std::make_shared<ProcessFrameResConfig>();
    assets.showDebugFrame = std::make_shared<ConfigurableBool>();
    assets.showDebugFrame->value = true;
    assets.useHighResProcessFrame = std::make_shared<ConfigurableBool>();
    assets.useTrovaCamera = std::make_shared<ConfigurableBool>();
    return assets;
}

TestSceneConfigAssets& Instance() {
    // Built on the first call and kept until the process ends.
    static TestSceneConfigAssets assets = Defaults();
    return assets;
}

}  // namespace

TestSceneConfigAssets& TestSceneConfigAssets::shared() { return Instance(); }

// Swaps new objects into the same struct: references from shared() stay valid and see the
// defaults, but a shared_ptr copied out earlier still points to the old object.
void TestSceneConfigAssets::Reset() { Instance() = Defaults(); }

}  // namespace Lumo
