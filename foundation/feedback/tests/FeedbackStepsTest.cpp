/*
 * Plays feedback steps through a real FeedbackPlayer and checks their effect on other steps, a
 * property receiver and tween components. The order in which steps are added is the order in which
 * they play, and several cases depend on it. Steps stay on the player between runs, so later
 * checks in a test build on the state left by earlier ones. Tween cases move time in fixed frames
 * to get exact positions.
 */
#include "engine/anim/FeedbackPlayer.h"
#include "engine/anim/Tweens.h"
#include "engine/testing/TestEngine.h"
#include "foundation/feedback/FeedbackAssignRandom.h"
#include "foundation/feedback/FeedbackSetActive.h"
#include "foundation/feedback/TweenAnimationFeedback.h"
#include "foundation/feedback/TweenPathFeedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::FeedbackPlayer;
using engine::GameObject;

// A probe step that does nothing but count how often the player really ran it.
class Counted : public engine::Feedback {
public:
    explicit Counted(std::string name) { label = std::move(name); }
    int plays = 0;

protected:
    void CustomPlayFeedback(const glm::vec3&, float) override { ++plays; }
};

class FeedbackStepsTest : public ::testing::Test {
protected:
    FeedbackStepsTest() {
        test.LoadScene([this](engine::Scene& scene) { player = &scene.CreateGameObject("hit").AddComponent<FeedbackPlayer>(); });
    }
    engine::testing::TestEngine test;
    FeedbackPlayer* player = nullptr;
};

TEST_F(FeedbackStepsTest, SetActiveSwitchesALaterStepOffAndASecondOneSwitchesItBackOn) {
    auto& off = player->AddFeedback<FeedbackSetActive>();
    // Added after the switch, so in each run the switch acts before this step's turn comes.
    auto& x = player->AddFeedback<Counted>("X");
    off.Parent = player;
    off.Target = &x;
    off.ValueOnPlay = false;
    player->PlayFeedbacks();
    EXPECT_EQ(x.plays, 0) << "switched off before the sequence reached it";
    player->PlayFeedbacks();
    EXPECT_EQ(x.plays, 0) << "and it stays off";
    EXPECT_FALSE(x.active);

    // This switch comes after X in the sequence, so turning X on can only show in the next run.
    auto& on = player->AddFeedback<FeedbackSetActive>();
    on.Parent = player;
    on.Target = &x;
    on.ValueOnPlay = true;
    player->PlayFeedbacks();
    EXPECT_TRUE(x.active);
    EXPECT_EQ(x.plays, 0) << "turned on after its place in this run";
    // X is still active from the run before; with the first switch out of action nothing turns it
    // off, and it plays for the first time.
    off.active = false;
    player->PlayFeedbacks();
    EXPECT_EQ(x.plays, 1) << "an inactive switch leaves its target alone";
    EXPECT_FLOAT_EQ(off.FeedbackDuration(), 0.0f);
}

TEST_F(FeedbackStepsTest, SetActiveOffersTheParentsStepsByLabel) {
    // This step is not in any player's list, so it starts without a parent and can be given one by
    // hand later.
    FeedbackSetActive orphan;
    EXPECT_FALSE(orphan.CheckTargetIsSet());
    const auto none = orphan.GetFeedbacks();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].first, "None");
    EXPECT_EQ(none[0].second, nullptr);

    auto& a = player->AddFeedback<Counted>("Flash");
    auto& b = player->AddFeedback<Counted>("Sound");
    orphan.Parent = player;
    EXPECT_TRUE(orphan.CheckTargetIsSet());
    const auto choices = orphan.GetFeedbacks();
    ASSERT_EQ(choices.size(), 2u);
    // The pointers must be the very steps added above, in playing order, and not copies.
    EXPECT_EQ(choices[0], (std::pair<std::string, engine::Feedback*>{"Flash", &a}));
    EXPECT_EQ(choices[1], (std::pair<std::string, engine::Feedback*>{"Sound", &b}));
}

TEST_F(FeedbackStepsTest, AssignRandomFeedsALevelInZeroToOneIntoItsReceiver) {
    // This step without a receiver stays in the sequence, so it also plays in the 50 runs below
    // and must not disturb them.
    auto& without = player->AddFeedback<FeedbackAssignRandom>();
    (void)without;
    player->PlayFeedbacks();  // no target: nothing happens

    auto& step = player->AddFeedback<FeedbackAssignRandom>();
    step.Target = std::make_shared<engine::PropertyReceiver>();
    std::vector<float> values;
    GameObject* seen = nullptr;
    step.Target->apply = [&](GameObject& target, float value) {
        seen = &target;
        values.push_back(value);
    };
    // Run after the receiver is attached, because this is when the step passes its object on to
    // it; the callback then reports that object as its target.
    player->Initialization();
    for (int i = 0; i < 50; ++i) player->PlayFeedbacks();
    ASSERT_EQ(values.size(), 50u);
    EXPECT_EQ(seen, &player->gameObject()) << "the receiver was initialised on the step's object";
    // Starting at the opposite ends of the range lets the first value replace both limits.
    float low = 1.0f, high = 0.0f;
    for (float v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    // Fifty uniform draws that are all equal are practically impossible, so this catches a fixed
    // level.
    EXPECT_LT(low, high) << "not a constant";
}

TEST_F(FeedbackStepsTest, TweenStepsDriveTheirAnimationComponentByMode) {
    float alpha = 0.0f;
    auto& animation = player->gameObject().AddComponent<engine::TweenAnimation>();
    // With autoPlay off, nothing but the step starts the tween; with autoKill off, it is still
    // there to rewind after Complete.
    animation.autoPlay = false;
    animation.autoKill = false;
    animation.ease = engine::Ease::Linear;
    // The tween fades alpha from 0 to 1 in one second. Linear easing makes two frames of 0.25 s
    // land on exactly 0.5.
    animation.SetFactory([&](GameObject& owner) {
        auto tween = engine::Tweens::Fade(&owner, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 1.0f);
        tween->SetEase(engine::Ease::Linear);
        return tween;
    });
    auto& step = player->AddFeedback<TweenAnimationFeedback>();
    step.targetTweenAnimation = &animation;
    // A frame of zero seconds runs the engine once without moving any tween forward.
    test.RunFrames(1, 0.0);

    step.Mode = TweenAnimationFeedback::Modes::Play;
    player->PlayFeedbacks();
    test.RunFrames(2, 0.25);
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    step.Mode = TweenAnimationFeedback::Modes::Complete;
    player->PlayFeedbacks();
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    step.Mode = TweenAnimationFeedback::Modes::Rewind;
    player->PlayFeedbacks();
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    // The cast makes a value that no case handles; alpha must stay at 0 even after another half
    // second.
    step.Mode = static_cast<TweenAnimationFeedback::Modes>(42);
    player->PlayFeedbacks();
    test.RunFrames(2, 0.25);
    EXPECT_FLOAT_EQ(alpha, 0.0f) << "an unknown mode does nothing";
    // Keeping a pointer to the tween here allows its state to be read after the component has
    // killed it.
    engine::TweenPtr tween = animation.tween();
    ASSERT_TRUE(tween && tween->IsActive());
    step.Mode = TweenAnimationFeedback::Modes::Kill;
    player->PlayFeedbacks();
    EXPECT_FALSE(tween->IsActive());

    GameObject& mover = GameObject::Create("mover");
    auto& path = mover.AddComponent<engine::TweenPath>();
    // One waypoint gives a straight path from the origin to x = 10. No duration is set, so
    // reaching 5 after half a second also relies on a default of one second.
    path.waypoints = {{10.0f, 0.0f, 0.0f}};
    path.autoPlay = false;
    path.ease = engine::Ease::Linear;
    auto& pathStep = player->AddFeedback<TweenPathFeedback>();
    pathStep.targetTweenPath = &path;
    pathStep.Mode = TweenPathFeedback::Modes::Restart;
    test.RunFrames(1, 0.0);
    player->PlayFeedbacks();
    test.RunFrames(2, 0.25);
    EXPECT_NEAR(mover.transform().position().x, 5.0f, 1e-4f);
}

}  // namespace
