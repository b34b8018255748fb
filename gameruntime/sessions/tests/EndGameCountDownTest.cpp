/*
 * Tests the end-game widget built from the banner's template: the countdown digits, the tie and
 * win results, and what is logged when the animator is missing or a result name is unknown. Each
 * test gets a new scene with the widget and an audio listener. Frames of 0.25 s drive the
 * animation, and the checks read the animator's state and the banner's label, background and
 * sound.
 */
#include "gameruntime/sessions/EndGameCountDown.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/EndGameResultBanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// The end-game widget as scenes make it, with a distinct win and tie sound.
class EndGameCountDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 48000 samples at 48000 per second last one second, longer than the 0.5 s that pass
        // before the result test asks whether a sound plays.
        win = engine::AudioClip::Create("win", std::vector<float>(48000, 0.2f), 1, 48000);
        tie = engine::AudioClip::Create("tie", std::vector<float>(48000, 0.2f), 1, 48000);
        engine.LoadScene([this](engine::Scene& scene) {
            scene.CreateGameObject("Listener").AddComponent<engine::AudioListener>();
            engine::GameObject& object = scene.CreateGameObject("EndGameCountDown");
            EndGameResultBanner::Template(nullptr, win, tie).build(object);
            // Looked up after the build, which puts both components on the object.
            countdown = object.GetComponent<EndGameCountDown>();
            banner = object.GetComponent<EndGameResultBanner>();
        });
    }

    // Needs an animator, so the test that clears it reads the log instead.
    std::string State() const { return countdown->animator->GetCurrentAnimatorStateInfo().name; }

    engine::testing::TestEngine engine;
    std::shared_ptr<engine::AudioClip> win;
    std::shared_ptr<engine::AudioClip> tie;
    EndGameCountDown* countdown = nullptr;
    EndGameResultBanner* banner = nullptr;
};

TEST_F(EndGameCountDownTest, TheCountdownShowsFiveToOneOneSecondEach) {
    countdown->gameObject().SetActive(true);
    std::vector<std::string> shown;
    // Each pass lasts one second and reads the label after its first 0.25 s. The reads fall at
    // 0.25, 1.25, 2.25, 3.25 and 4.25 s, away from the changes of digit.
    for (int second = 0; second < 5; ++second) {
        engine.RunFrames(1, 0.25);
        shown.push_back(banner->label->text());
        engine.RunFrames(3, 0.25);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(State(), "Countdown");
}

TEST_F(EndGameCountDownTest, TheResultTriggerFollowsTheScores) {
    struct Case {
        int p1, p2;
        const char* state;
        glm::vec4 color;
    };
    const Case cases[] = {
        {3, 3, "Result_tie", {1, 1, 1, 1}},
        {0, 1, "Result_p2win", PointsScore::kPlayer2Color},
        {7, 2, "Result_p1win", PointsScore::kPlayer1Color},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Switched off, put back to the countdown and switched on again, so that the result state
        // of the previous case cannot satisfy this one.
        countdown->gameObject().SetActive(false);
        countdown->animator->Play("Countdown");
        countdown->gameObject().SetActive(true);
        engine.RunFrames(2, 0.25);
        countdown->PlayMatchResultClip(c.p1, c.p2);
        engine.RunFrames(2, 0.25);
        EXPECT_EQ(State(), c.state);
        ASSERT_TRUE(banner->background->gameObject().activeSelf()) << "the result stands on its banner";
        EXPECT_EQ(banner->background->color(), c.color);
        EXPECT_TRUE(banner->audioSource->isPlaying()) << "its sound plays";
        // Silenced so that isPlaying in the next case speaks for that case's own sound.
        banner->audioSource->Stop();
    }
}

TEST_F(EndGameCountDownTest, WithoutAnAnimatorNothingPlaysAndTheFaultIsLogged) {
    countdown->animator = nullptr;
    // A score of 1 to 0 would show the win of player 1; without an animator the call must return
    // after logging.
    countdown->PlayMatchResultClip(1, 0);
    EXPECT_TRUE(engine.log().Contains("EndGameCountDown: no animator on EndGameCountDown"));
}

TEST_F(EndGameCountDownTest, AnUnknownResultIsLoggedAndShowsNothing) {
    // A marker text: finding it unchanged shows that the unknown result wrote nothing to the
    // label.
    banner->label->SetText("2");
    banner->ShowResult("p3win");
    EXPECT_EQ(banner->label->text(), "2");
    EXPECT_TRUE(engine.log().Contains("unknown result 'p3win'"));
}

}  // namespace
}  // namespace Fizzmoor::Common
