#include "landing/metagame/AnimatedSetupInstruction.h"
#include "landing/metagame/IntroPlay.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class AnimatedSetupInstructionTest : public LandingServicesFixture {
protected:
    static std::shared_ptr<ActivityBase> Game(GameId id, std::string intro) {
        auto game = std::make_shared<ActivityBase>();
        game->id = id;
        game->introPlayAnimation = std::move(intro);
        return game;
    }
};

TEST_F(AnimatedSetupInstructionTest, PanelTimeFollowsTheShowingsTable) {
    IntroPlay::Register("TestIntro22", IntroPlay{engine::AnimationClipInfo{"Intro", 2.2f, 60.0f, false, {}}, {}});
    auto game = Game(GameId::CopyCat, "TestIntro22");
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::CopyCat), 0);
    std::vector<float> times;
    for (int showing = 0; showing < 6; ++showing) {
        times.push_back(AnimatedSetupInstruction::GetAnimationTimeForGame(game.get()));
        AnimatedSetupInstruction::IncrementAndSetTimesShown(GameId::CopyCat);
    }
    EXPECT_EQ(times, (std::vector<float>{9, 7, 7, 7, 5, 5}));
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::CopyCat), 6);
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::DeroRuri), 0) << "counted per game";
    auto stored = saveFile->LoadJson(AnimatedSetupInstruction::kTimesShownKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["CopyCat"], 6);

    EXPECT_EQ(AnimatedSetupInstruction::GetAnimationTimeForGame(nullptr), 0.0f);
    EXPECT_EQ(AnimatedSetupInstruction::GetAnimationTimeForGame(Game(GameId::VadoZedo, "").get()), 0.0f);
    EXPECT_EQ(AnimatedSetupInstruction::GetAnimationTimeForGame(Game(GameId::VadoZedo, "NoSuchIntro").get()), 0.0f);
}

TEST_F(AnimatedSetupInstructionTest, ThePanelCountsTheShowingAndCountsDownToOne) {
    UseAppStrings();
    IntroPlay::Register("TestIntro1", IntroPlay{engine::AnimationClipInfo{"Intro", 0.75f, 60.0f, false, {}}, {}});
    auto game = Game(GameId::EggDrop, "TestIntro1");
    auto plain = Game(GameId::VadoZedo, "");
    AnimatedSetupInstruction* panel = nullptr;
    AnimatedSetupInstruction* plainPanel = nullptr;
    engine::ui::Text* countdown = nullptr;
    test->LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Panel");
        panel = &object.AddComponent<AnimatedSetupInstruction>();
        panel->game = game;
        countdown = &scene.CreateGameObject("Countdown").AddComponent<engine::ui::Text>();
        panel->countdownLabel = countdown;
        plainPanel = &scene.CreateGameObject("Plain").AddComponent<AnimatedSetupInstruction>();
        plainPanel->game = plain;
    });
    test->RunFrames(1);
    EXPECT_EQ(panel->animationTime, 3.0f);  // 0.75 x 4
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::EggDrop), 1);
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::VadoZedo), 0) << "no intro, no count";
    std::vector<std::string> shown{countdown->text()};
    for (int i = 0; i < 400; ++i) {
        test->RunFrames(1, 0.01);
        if (countdown->text() != shown.back()) shown.push_back(countdown->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(panel->animationTime, 1.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
