#include "minigames/zezovizo/NailHitLook.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::NailedIt {
namespace {

// A nail picture with a head, its animator and its look.
class NailHitLookTest : public ::testing::Test {
protected:
    NailHitLookTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& nail = scene.CreateGameObject("Nail");
            picture = &scene.CreateGameObject("Image", &nail);
            head = &scene.CreateGameObject("Head", picture);
            head->transform().SetLocalPosition({0.0f, -0.14f, 0.0f});
            auto& shape = head->AddComponent<engine::ShapeRenderer>();
            shape.color = kSteel;
            animator = &nail.AddComponent<engine::Animator>();
            animator->SetController(NailHitLook::Controller());
            look = &nail.AddComponent<NailHitLook>();
            look->animator = animator;
            look->picture = picture;
            look->head = head;
            look->headShape = &shape;
            look->headColour = kSteel;
            look->flashColour = engine::Color(1.0f, 1.0f, 0.0f);
        });
        engine.RunFrames(2);
    }

    const engine::Color kSteel{0.3f, 0.3f, 0.35f};
    engine::testing::TestEngine engine;
    engine::GameObject* picture = nullptr;
    engine::GameObject* head = nullptr;
    engine::Animator* animator = nullptr;
    NailHitLook* look = nullptr;
};

// The trigger "hit" jolts the nail down and flattens and lights its head, which eases back to rest
// by the end of the clip.
TEST_F(NailHitLookTest, AHitJoltsTheNailAndEasesBack) {
    EXPECT_EQ(look->Strength(), 0.0f);
    animator->SetTrigger(NailHitLook::kHitTrigger);
    engine.RunFrames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName(NailHitLook::kHitState));
    EXPECT_GT(look->Strength(), 0.7f);
    EXPECT_LT(picture->transform().localPosition().y, -0.08f);
    EXPECT_LT(head->transform().localScale().y, 0.75f);
    EXPECT_GT(head->transform().localScale().x, 1.15f);
    EXPECT_GT(head->GetComponent<engine::ShapeRenderer>()->color.r, kSteel.r + 0.3f) << "the head lights up";
    EXPECT_FLOAT_EQ(head->transform().localPosition().y, -0.14f) << "the head stays on the nail";

    engine.RunFrames(30);  // half a second: past the clip
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_EQ(look->Strength(), 0.0f);
    EXPECT_FLOAT_EQ(picture->transform().localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(head->transform().localScale().y, 1.0f);
    EXPECT_FLOAT_EQ(head->GetComponent<engine::ShapeRenderer>()->color.r, kSteel.r);
}

// Hits in quick succession each start the animation again.
TEST_F(NailHitLookTest, EveryHitStartsTheAnimationAgain) {
    animator->SetTrigger(NailHitLook::kHitTrigger);
    engine.RunFrames(9);  // 0.15 s into the 0.25 s clip
    const float late = look->Strength();
    EXPECT_LT(late, 0.3f);
    animator->SetTrigger(NailHitLook::kHitTrigger);
    engine.RunFrames(2);
    EXPECT_GT(look->Strength(), 0.7f) << "the second hit is shown from its start";
}

}  // namespace
}  // namespace Fizzmoor::NailedIt
