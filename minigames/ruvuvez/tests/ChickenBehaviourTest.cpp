/*
 * Checks that lay commands turn a chicken round, that an animation event makes it drop a labelled
 * egg, and that a tracked point's movement produces those commands. Build loads a scene with one
 * wired chicken and runs a frame; tests then call the chicken directly or use Send to play the
 * part of the animator. The animator, chicken and scene are shared through the fixture, so a test
 * must call Build before touching the pointers, and a second Build makes them point into the new
 * scene.
 */
#include "minigames/ruvuvez/ChickenBehaviour.h"

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "minigames/ruvuvez/ChickenLayTrigger.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::EggDrop {
namespace {

using Fizzmoor::Common::CustomLabel;

// A controller with the two parameters and one state: the test sends the events itself.
std::shared_ptr<engine::AnimatorController> Parameters() {
    // The parameter names must match the strings used with GetBool below. TurnToBack is a Bool, so
    // it holds its value until something clears it.
    return engine::AnimatorController::Create(
        "Chicken",
        {{"TurnToBack", engine::AnimatorControllerParameterType::Bool},
         {"LayEgg", engine::AnimatorControllerParameterType::Trigger}},
        {}, {{"Idle", "", 1.0f, ""}}, {});
}

class ChickenBehaviourTest : public ::testing::Test {
protected:
    void Build(bool withTemplate = true) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Chicken");
            object.transform().SetPosition({-5.0f, 9.0f, 0.0f});
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(Parameters());
            chicken = &object.AddComponent<ChickenBehaviour>();
            chicken->animator = animator;
            chicken->playerKey = CustomLabel::Key::Player2;
            engine::GameObject& point = scene.CreateGameObject("EggPoint", &object);
            // A child of the chicken, so its world height is 9.0 - 0.5 = 8.5, the height the first
            // test expects of a new egg.
            point.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
            chicken->eggSpawnTransform = &point;
            if (withTemplate) {
                chicken->eggTemplate = engine::Prefab{"Egg", [](engine::GameObject& root) {
                    root.SetTag("Egg");
                    // The label is added without a player key, so a Player2 label found on an egg
                    // must have been set by the chicken.
                    root.AddComponent<CustomLabel>();
                }};
            }
        });
        engine.RunFrames(1);
    }

    // Finds eggs by their CustomLabel, not by tag; an egg without a label would not be counted
    // here.
    std::vector<engine::GameObject*> Eggs() {
        std::vector<engine::GameObject*> eggs;
        for (CustomLabel* label : engine.scenes().FindAll<CustomLabel>(false)) eggs.push_back(&label->gameObject());
        return eggs;
    }

    // Raises the event on the animator itself, so no clip has to play and the moment of each event
    // is up to the test.
    void Send(const char* name) {
        engine::AnimationEvent event;
        event.functionName = name;
        animator->animationEventTriggered.Invoke(event);
    }

    engine::testing::TestEngine engine;
    engine::Animator* animator = nullptr;
    ChickenBehaviour* chicken = nullptr;
};

TEST_F(ChickenBehaviourTest, LayCommandsTurnTheChickenAndOnlyTheSpawnEventMakesAnEgg) {
    Build();
    chicken->PlayLayEggAnimation();
    EXPECT_TRUE(animator->GetBool("TurnToBack"));
    EXPECT_TRUE(chicken->isTurnedBack);
    // A second command while the chicken is already turned: after two more frames there must still
    // be no egg.
    chicken->PlayLayEggAnimation();
    engine.RunFrames(2);
    EXPECT_TRUE(Eggs().empty()) << "a lay command makes no egg by itself";

    Send("SpawnEgg");
    std::vector<engine::GameObject*> eggs = Eggs();
    ASSERT_EQ(eggs.size(), 1u);
    const CustomLabel* label = eggs[0]->GetComponent<CustomLabel>();
    EXPECT_TRUE(label->HasLabel(CustomLabel::Key::Player2)) << "labelled with the chicken's player";
    EXPECT_TRUE(eggs[0]->CompareTag("Egg"));
    EXPECT_NEAR(eggs[0]->transform().position().y, 8.5f, 1e-5f) << "at the egg point";

    Send("TurnBackIdle");
    EXPECT_FALSE(animator->GetBool("TurnToBack"));
    EXPECT_FALSE(chicken->isTurnedBack);
    // An event name the chicken does not know must leave the egg count at one.
    Send("SomethingElse");
    EXPECT_EQ(Eggs().size(), 1u);
}

TEST_F(ChickenBehaviourTest, EggTemplateWithoutLabelGetsOneAndMissingTemplateIsLogged) {
    Build();
    // Replaces the template Build set, so SpawnEgg has to add the missing label itself. Its return
    // value is used because Eggs() could not see an unlabelled egg.
    chicken->eggTemplate = engine::Prefab{"Bare", [](engine::GameObject& root) { root.SetTag("Egg"); }};
    engine::GameObject* egg = chicken->SpawnEgg();
    ASSERT_NE(egg, nullptr);
    ASSERT_NE(egg->GetComponent<CustomLabel>(), nullptr);
    EXPECT_TRUE(egg->GetComponent<CustomLabel>()->HasLabel(CustomLabel::Key::Player2));

    // Loads a second scene and repoints chicken, so the next call reaches a chicken without a
    // template: it must return null and log instead of crashing.
    Build(false);
    EXPECT_EQ(chicken->SpawnEgg(), nullptr);
    EXPECT_TRUE(engine.log().Contains("ChickenBehaviour: no egg template"));
}

TEST_F(ChickenBehaviourTest, MovementGivesOneLayCommandPerDistanceAndIgnoresTrackingJumps) {
    Build();
    engine::GameObject& wrist = engine.scenes().GetActiveScene()->CreateGameObject("Wrist");
    auto& trigger = engine.scenes().GetActiveScene()->CreateGameObject("Trigger").AddComponent<ChickenLayTrigger>();
    trigger.watchedNodes = {&wrist};
    trigger.chicken = chicken;
    trigger.distancePerCommand = 1.0f;
    // One frame with the wrist at the origin gives the trigger a starting point from which the
    // first 0.6 is measured.
    engine.RunFrames(1);
    // 0.6 per frame: a command at the second and the fourth frame.
    for (int i = 1; i <= 2; ++i) {
        wrist.transform().SetPosition({0.6f * i, 0.0f, 0.0f});
        engine.RunFrames(1);
    }
    EXPECT_TRUE(chicken->isTurnedBack) << "first command: the chicken turns";
    // The path so far is 1.2, which used up 1.0 for a command and left 0.2. Going from x = 1.2 to
    // 25 would add 23.8 if it counted; travelled must stay 0.2.
    wrist.transform().SetPosition({25.0f, 0.0f, 0.0f});
    engine.RunFrames(1);
    EXPECT_NEAR(trigger.travelled, 0.2f, 1e-4f) << "a jump across the screen is not a movement";
    wrist.SetActive(false);
    engine.RunFrames(1);
    // Moved while inactive. The 25 units back to the origin must not be added when the wrist
    // returns; that frame just sets a new starting point.
    wrist.transform().SetPosition({0.0f, 0.0f, 0.0f});
    wrist.SetActive(true);
    engine.RunFrames(1);
    EXPECT_NEAR(trigger.travelled, 0.2f, 1e-4f) << "a point that reappears starts afresh";
    wrist.transform().SetPosition({0.0f, 0.9f, 0.0f});
    engine.RunFrames(1);
    // Still true from the first command, since no TurnBackIdle was sent. The second command shows
    // in the remainder: 0.2 + 0.9 = 1.1, less 1.0 leaves 0.1.
    EXPECT_TRUE(animator->GetBool("TurnToBack"));
    EXPECT_NEAR(trigger.travelled, 0.1f, 1e-4f) << "second command given";
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
