/*
 * Runs a FeedbackPlayer on engine frames and a PropertyReceiver by direct calls. Each journal step
 * writes its label into a vector owned by the test, so the vector's content after each RunFrames
 * call shows which steps have played and in what order. The receiver needs no frames: its callback
 * stores the target and value it was given in locals of the test.
 */
#include "engine/anim/FeedbackPlayer.h"
#include "engine/anim/PropertyReceiver.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {
namespace {

// A power of two, so two frames add up to exactly 0.25 s, the wait of the "flash" step, with no
// rounding.
constexpr double kFeedbackPlayerStep = 0.125;

// Records its label into a shared journal when played.
class JournalFeedback : public Feedback {
public:
    JournalFeedback(std::vector<std::string>& journal, std::string name, float duration = 0.0f)
        : journal_(journal), duration_(duration) {
        // Set in the body because the label is inherited and a constructor can't initialise a base
        // class's member in its own list.
        label = std::move(name);
    }
    float FeedbackDuration() const override { return duration_; }
    int initializations = 0;

protected:
    void CustomInitialization(GameObject&) override { ++initializations; }
    void CustomPlayFeedback(const glm::vec3&, float) override { journal_.push_back(label); }

private:
    // Held by reference and not owned, so the vector must still exist whenever the step plays.
    std::vector<std::string>& journal_;
    float duration_;
};

TEST(FeedbackPlayerTest, StepsPlayInOrderWaitingTheirDurationsOnTheFrameClock) {
    TestEngine test;
    std::vector<std::string> journal;
    FeedbackPlayer* player = nullptr;
    JournalFeedback* first = nullptr;
    int completed = 0;
    test.LoadScene([&](Scene& scene) {
        player = &scene.CreateGameObject("hit").AddComponent<FeedbackPlayer>();
        first = &player->AddFeedback<JournalFeedback>(journal, "flash", 0.25f);
        player->AddFeedback<JournalFeedback>(journal, "sound");
        player->AddFeedback<JournalFeedback>(journal, "inactive").active = false;
        player->AddFeedback<JournalFeedback>(journal, "shake");
        player->onComplete.Add([&] { ++completed; });
    });
    test.RunFrames(1, kFeedbackPlayerStep);
    EXPECT_EQ(first->initializations, 1);
    EXPECT_EQ(first->owner(), &player->gameObject());

    player->PlayFeedbacks();
    EXPECT_EQ(journal, (std::vector<std::string>{"flash"})) << "the first step plays inside the call";
    EXPECT_TRUE(player->isPlaying());
    test.RunFrames(1, kFeedbackPlayerStep);
    EXPECT_EQ(journal.size(), 1u) << "0.125 of 0.25 s waited";
    // The second frame completes the 0.25 s. "sound" has no duration and "inactive" is passed
    // over, so "shake" plays in this same frame and the sequence ends.
    test.RunFrames(1, kFeedbackPlayerStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"flash", "sound", "shake"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(completed, 1);

    player->PlayFeedbacks();
    player->StopFeedbacks();
    // Four frames are 0.5 s, twice the wait of "flash", so a sequence that was still running would
    // have played "sound" by now. The fourth journal entry is the "flash" played inside the second
    // call.
    test.RunFrames(4, kFeedbackPlayerStep);
    EXPECT_EQ(journal.size(), 4u) << "a stopped sequence plays nothing more";
    EXPECT_EQ(first->initializations, 1) << "initialised once";
}

TEST(FeedbackPlayerTest, PropertyReceiverRemapsTheLevelOntoItsTargetObject) {
    TestEngine test;
    GameObject* owner = nullptr;
    test.LoadScene([&](Scene& scene) { owner = &scene.CreateGameObject("owner"); });
    PropertyReceiver receiver;
    receiver.levelToValueMin = 10.0f;
    receiver.levelToValueMax = 20.0f;
    GameObject* seen = nullptr;
    // Lies outside the 10 to 20 output range, so it can only remain if the callback has not run.
    float applied = -1.0f;
    receiver.apply = [&](GameObject& target, float value) {
        seen = &target;
        applied = value;
    };
    receiver.SetLevel(0.5f);
    EXPECT_FLOAT_EQ(applied, -1.0f) << "no target yet";
    receiver.Initialization(*owner);
    // 10 + 0.25 * (20 - 10) = 12.5.
    receiver.SetLevel(0.25f);
    EXPECT_EQ(seen, owner);
    EXPECT_FLOAT_EQ(applied, 12.5f);
    // The level is clamped to 1 before it is mapped; unclamped, 3 would give 40.
    receiver.SetLevel(3.0f);
    EXPECT_FLOAT_EQ(receiver.level(), 1.0f);
    EXPECT_FLOAT_EQ(applied, 20.0f);
}

}  // namespace
}  // namespace engine::testing
