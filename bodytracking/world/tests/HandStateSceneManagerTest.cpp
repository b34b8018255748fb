/*
 * Checks a view that shows the name of the hand state entered last and a depth averaged over six
 * frames. The test wires a follower, two recognizers and two texts into one scene and runs a
 * frame. It then raises the entry events itself and sets the follower's depth by hand, so no
 * detection is needed.
 */
#include <string>

#include <gtest/gtest.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/HandStateRecognizer.h"
#include "bodytracking/world/HandStateSceneManager.h"
#include "bodytracking/world/InGameHandFollower.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumo {
namespace {

TEST(HandStateSceneManagerTest, ShowsEnteredStatesAndTheDepthOfTheLastSixFrames) {
    engine::testing::TestEngine test;
    InGameHandFollower* follower = nullptr;
    HandStateRecognizer* pointing = nullptr;
    HandStateRecognizer* fist = nullptr;
    HandStateSceneManager* view = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
        tracking.SetActive(false);
        auto* manager = &tracking.AddComponent<CvDetectionManager>();
        follower = &scene.CreateGameObject("hand").AddComponent<InGameHandFollower>();
        follower->cvDetectionManager = manager;
        follower->frameRectTransform = &engine::ui::RectTransform::Of(scene.CreateGameObject("picture"));
        pointing = &scene.CreateGameObject("pointing").AddComponent<HandStateRecognizer>();
        fist = &scene.CreateGameObject("fist").AddComponent<HandStateRecognizer>();
        // The null entry sits between the two on purpose: the recognizer after it must still reach
        // the view.
        follower->activeHandStateRecognizers = {pointing, nullptr, fist};
        view = &scene.CreateGameObject("view").AddComponent<HandStateSceneManager>();
        view->handFollower = follower;
        view->handStateText = &scene.CreateGameObject("state").AddComponent<engine::ui::Text>();
        view->depthText = &scene.CreateGameObject("depth").AddComponent<engine::ui::Text>();
    });
    test.RunFrames(1);
    EXPECT_EQ(view->depthAcc.maxNumberCount, 6);

    pointing->onStateEntry.Invoke("pointing");
    EXPECT_EQ(view->handStateText->text(), "pointing");
    fist->onStateEntry.Invoke("fist");
    EXPECT_EQ(view->handStateText->text(), "fist");

    follower->depth = 30;
    // Six frames refill the whole window, so a depth sampled before this point no longer counts in
    // the average.
    test.RunFrames(6);
    EXPECT_EQ(view->depthText->text(), "Depth: 30");
    // Three frames at 43: (3 x 30 + 3 x 43) / 6 = 36.5, shown truncated.
    follower->depth = 43;
    test.RunFrames(3);
    EXPECT_EQ(view->depthText->text(), "Depth: 36");
    // Ten frames have run by now, yet the window keeps six numbers, the oldest having been
    // dropped.
    EXPECT_EQ(view->depthAcc.numbers.size(), 6u);
}

}  // namespace
}  // namespace Lumo
