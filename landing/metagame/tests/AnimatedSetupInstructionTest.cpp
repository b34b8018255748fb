/*
 * Checks the panel's time table, its countdown and its place in the setup screen. The first test
 * calls the static functions directly, the second runs bare panels frame by frame, and the third
 * drives the real setup view and model. Intros are registered under test names, with clip lengths
 * chosen so that the expected seconds can be worked out by hand. The stored showings link the
 * steps, so each expected time depends on how many came before.
 */
#include "landing/metagame/AnimatedSetupInstruction.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/setup/GameSetupViewModel.h"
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
    // The empty template means that this intro has no figures; its clip length is all this test
    // needs.
    IntroPlay::Register("TestIntro22", IntroPlay{engine::AnimationClipInfo{"Intro", 2.2f, 60.0f, false, {}}, {}});
    auto game = Game(GameId::CopyCat, "TestIntro22");
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::CopyCat), 0);
    std::vector<float> times;
    for (int showing = 0; showing < 6; ++showing) {
        // Reads the time before counting, in the same order as the panel does when it starts.
        times.push_back(AnimatedSetupInstruction::GetAnimationTimeForGame(game.get()));
        AnimatedSetupInstruction::IncrementAndSetTimesShown(GameId::CopyCat);
    }
    // 2.2 seconds make 8.8 for four plays, 6.6 for three and 4.4 for two, rounded up to 9, 7 and
    // 5. The three 7s are the showings made with counts 1, 2 and 3.
    EXPECT_EQ(times, (std::vector<float>{9, 7, 7, 7, 5, 5}));
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::CopyCat), 6);
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::DeroRuri), 0) << "counted per game";
    auto stored = saveFile->LoadJson(AnimatedSetupInstruction::kTimesShownKey);
    ASSERT_TRUE(stored);
    // Reads the saved JSON itself, which pins the storage format: one object, keyed by the game's
    // name and not by its number.
    EXPECT_EQ((*stored)["CopyCat"], 6);

    // The three ways to have no intro are no game at all, an empty intro name and a name that was
    // never registered.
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
        // The game and the label must be in place before the first frame, because the panel reads
        // them when it starts.
        panel->game = game;
        countdown = &scene.CreateGameObject("Countdown").AddComponent<engine::ui::Text>();
        // The other labels and the container stay unset; the panel skips missing labels, and with
        // no figures to create it does not use the container.
        panel->countdownLabel = countdown;
        plainPanel = &scene.CreateGameObject("Plain").AddComponent<AnimatedSetupInstruction>();
        plainPanel->game = plain;
    });
    test->RunFrames(1);
    EXPECT_EQ(panel->animationTime, 3.0f);  // 0.75 x 4
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::EggDrop), 1);
    EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::VadoZedo), 0) << "no intro, no count";
    std::vector<std::string> shown{countdown->text()};
    // 400 frames of 0.01 make 4 seconds, well past the two steps from 3 to 1. Only changes of text
    // are recorded, so a countdown that went on to 0 would add a fourth entry.
    for (int i = 0; i < 400; ++i) {
        test->RunFrames(1, 0.01);
        if (countdown->text() != shown.back()) shown.push_back(countdown->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(panel->animationTime, 1.0f);
}

// The setup screen as the app makes it: a game with an intro gets the instruction panel, handed
// its game, for as long as the model's rule stage lasts; a game without one gets its plain rule.
TEST_F(AnimatedSetupInstructionTest, TheSetupScreenShowsThePanelWithItsGameForTheRuleStage) {
    UseAppStrings();
    // This hook and the default panel below are static and outlast the test, so both are cleared
    // at its end.
    GameSetupViewModel::getAnimationTimeForGame = [](const ActivityBase& game) {
        return static_cast<double>(AnimatedSetupInstruction::GetAnimationTimeForGame(&game));
    };
    GameSetupView::defaultSetupAnimation = AnimatedSetupInstruction::Template();
    // The build function is empty but present, which is enough for the panel to create a figures
    // object under its container.
    IntroPlay::Register("TestIntroSetup", IntroPlay{engine::AnimationClipInfo{"Intro", 0.75f, 60.0f, false, {}},
                                                    engine::Prefab{"Figures", [](engine::GameObject&) {}}});
    struct Case {
        const char* name;
        std::shared_ptr<ActivityBase> game;
        bool panel;
    };
    auto withIntro = Game(GameId::EggDrop, "TestIntroSetup");
    withIntro->shortRule = "Catch the eggs!";
    auto plain = Game(GameId::VadoZedo, "");
    plain->shortRule = "Smash your ice!";
    // The two cases differ in whether the game names an intro; the setup steps are the same, and
    // each case loads its own scene.
    for (const Case& c : {Case{"with an intro", withIntro, true}, Case{"without one", plain, false}}) {
        SCOPED_TRACE(c.name);
        Lumo::CvDetectionManager* detection = nullptr;
        GameSetupView* view = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            detection = &scene.CreateGameObject("CvDetectionManager").AddComponent<Lumo::CvDetectionManager>();
            detection->gameObject().SetActive(false);
            engine::GameObject& object = scene.CreateGameObject("GameSetupView");
            GameSetupView::DefaultTemplate(2).build(object);
            view = object.GetComponent<GameSetupView>();
        });
        test->RunFrames(1, 0.25);
        GameSetupViewModel::Config config;
        // With both earlier stages skipped, the model is already in the rule stage when it is
        // bound, as the assertion below confirms.
        config.skipCalibratingStage = true;
        config.skipStablizingStage = true;
        auto model = std::make_shared<GameSetupViewModel>(config, c.game, detection);
        view->SetupBindings(model);
        ASSERT_EQ(model->setupStage.Value(), GameSetupViewModel::SetupStage::DisplayRule);
        test->RunFrames(1, 0.25);
        const auto panels = test->scenes().FindAll<AnimatedSetupInstruction>(false);
        if (!c.panel) {
            EXPECT_TRUE(panels.empty());
            // Without a panel, the view's own label has to carry the short rule.
            EXPECT_EQ(view->textLabel->text(), "Smash your ice!");
            EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::VadoZedo), 0);
            continue;
        }
        ASSERT_EQ(panels.size(), 1u);
        AnimatedSetupInstruction* panel = panels[0];
        EXPECT_EQ(panel->game, c.game) << "the screen hands the panel its game";
        EXPECT_EQ(panel->titleLabel->text(), c.game->name());
        EXPECT_EQ(panel->instructionLabel->text(), "Catch the eggs!");
        // Four plays of 0.75 seconds make exactly 3, since this is the game's first showing.
        EXPECT_EQ(panel->animationTime, 3.0f);
        EXPECT_EQ(panel->animationContainer->transform().childCount(), 1) << "the intro's figures";
        // One pass through the setup screen counts as one showing, although the model's hook works
        // out the time as well.
        EXPECT_EQ(AnimatedSetupInstruction::GetTimesShown(GameId::EggDrop), 1);
        test->RunFrames(10, 0.25);  // 2.75 s of the 3
        EXPECT_EQ(test->scenes().FindAll<AnimatedSetupInstruction>(false).size(), 1u);
        EXPECT_EQ(model->setupStage.Value(), GameSetupViewModel::SetupStage::DisplayRule);
        // Two more frames bring the total to 3.25 seconds, just past the 3, so the panel must be
        // gone and the model must have moved on.
        test->RunFrames(2, 0.25);
        EXPECT_TRUE(test->scenes().FindAll<AnimatedSetupInstruction>(false).empty()) << "destroyed after its time";
        EXPECT_EQ(model->setupStage.Value(), GameSetupViewModel::SetupStage::Countdown);
    }
    GameSetupView::defaultSetupAnimation.reset();
    GameSetupViewModel::getAnimationTimeForGame = {};
}

}  // namespace
}  // namespace Fizzmoor::Common
