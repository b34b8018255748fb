/*
 * Checks which of two detector objects the toggler switches on as two players' scores change. One
 * scene holds a session with a left and a right score controller, plus a toggler that points at
 * the session and at both detectors. The test writes scores into the controllers, calls the
 * toggler's update by hand and reads the detectors' active state.
 */
#include "minigames/airhockey/IdleDetectorToggler.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <gtest/gtest.h>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::BazaarPartyScoreController;

TEST(IdleDetectorTogglerTest, TheLeadersDetectorIsOnAndATieSwitchesBothOff) {
    engine::testing::TestEngine engine;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    engine::GameObject* detectors[2]{};
    IdleDetectorToggler* toggler = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& sessionObject = scene.CreateGameObject("Session");
        auto& session = sessionObject.AddComponent<Fizzmoor::Common::BazaarPartyGameSessionController>();
        left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
        right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
        session.leftScoreController = left;
        session.rightScoreController = right;
        toggler = &scene.CreateGameObject("Toggler").AddComponent<IdleDetectorToggler>();
        toggler->sessionController = &session;
        for (auto*& d : detectors) {
            d = &scene.CreateGameObject("Detector");
            // The order matters: index 0 goes with the left score and index 1 with the right one,
            // as the cases below expect.
            toggler->idleSideDetector.emplace_back(d);
        }
    });
    // No score has been set yet, so this frame covers the starting state: no leader, both
    // detectors off.
    engine.RunFrames(1);
    EXPECT_FALSE(detectors[0]->activeSelf());
    EXPECT_FALSE(detectors[1]->activeSelf());
    struct Case {
        int left, right;
        bool first, second;
    };
    // The cases run on one toggler, so they also check the change from the case before: at 2:2 the
    // left detector must go off again after 3:2. At -1:-4 the left side leads, which a comparison
    // of magnitudes would get wrong.
    for (const Case& c : {Case{0, 2, false, true}, Case{3, 2, true, false}, Case{2, 2, false, false}, Case{-1, -4, true, false}}) {
        auto l = std::make_shared<Fizzmoor::Common::PointsScore>(0, false);
        l->mValue = c.left;
        auto r = std::make_shared<Fizzmoor::Common::PointsScore>(1, false);
        r->mValue = c.right;
        left->SetScore(l, false);
        right->SetScore(r, false);
        toggler->UpdateIdleDetectorState();
        EXPECT_EQ(detectors[0]->activeSelf(), c.first) << c.left << ":" << c.right;
        EXPECT_EQ(detectors[1]->activeSelf(), c.second);
    }
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
