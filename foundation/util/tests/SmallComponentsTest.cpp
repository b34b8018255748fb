/*
 * Runs small components and static helpers through fixed cases, with expected results worked out
 * by hand. Tests that need a living component create a TestEngine, add the component inside the
 * LoadScene callback and keep a plain pointer to it, which is of use while the scene holds the
 * object. Time then moves through RunFrames, so elapsed seconds are frames times step. Time scale,
 * sleep timeout and the clip player are set through static calls, so the order of setting,
 * checking and restoring them matters.
 */
#include "foundation/util/DeviceTypeChecker.h"
#include "foundation/util/GameState.h"
#include "foundation/util/SessionTimer.h"

#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pixel sizes for a diagonal in inches at a given aspect ratio, at 400 dpi.
void Screen(float inches, float aspectLong, float aspectShort, int& w, int& h) {
    // The aspect ratio is scaled until its diagonal measures the given inches. For 6.1 inches at
    // 19.5:9 the diagonal is about 21.48 units, which gives 2215 by 1022 pixels after the casts
    // cut off the fractions.
    float diagonalUnits = std::sqrt(aspectLong * aspectLong + aspectShort * aspectShort);
    w = static_cast<int>(inches * aspectLong / diagonalUnits * 400.0f);
    h = static_cast<int>(inches * aspectShort / diagonalUnits * 400.0f);
}

TEST(SmallComponentsTest, DeviceTypeFromScreenSizeAndAspect) {
    struct Case {
        float inches, aspectLong, aspectShort;
        DeviceType expected;
    };
    // The long side is passed as the width in these cases. The 7 inch screen at 20:9 still counts
    // as a phone, while 8 inches at 16:9 is a tablet.
    const Case cases[] = {{6.1f, 19.5f, 9, DeviceType::Phone},
                          {8, 16, 9, DeviceType::Tablet},
                          {7, 20, 9, DeviceType::Phone},
                          {10, 4, 3, DeviceType::Tablet}};
    for (const Case& c : cases) {
        int w, h;
        Screen(c.inches, c.aspectLong, c.aspectShort, w, h);
        EXPECT_EQ(DeviceTypeChecker::GetDeviceType(w, h, 400.0f), c.expected) << c.inches;
    }
}

TEST(SmallComponentsTest, ActiveGameStates) {
    using Fizzmoor::Common::GameState;
    using Fizzmoor::Common::GameStateExtensions;
    EXPECT_TRUE(GameStateExtensions::IsConsideredActive(GameState::Playing));
    EXPECT_TRUE(GameStateExtensions::IsConsideredActive(GameState::CountingDown));
    for (GameState s : {GameState::Initializing, GameState::Setup, GameState::Ending, GameState::Ended}) {
        EXPECT_FALSE(GameStateExtensions::IsConsideredActive(s));
    }
    // A number cast into the enum must throw instead of being reported as inactive.
    EXPECT_THROW(GameStateExtensions::IsConsideredActive(static_cast<GameState>(9)), std::invalid_argument);
}

TEST(SmallComponentsTest, SessionTimerHoldsWhilePausedOrFrozen) {
    engine::testing::TestEngine test;
    SessionTimer* timer = nullptr;
    test.LoadScene([&](engine::Scene& scene) { timer = &scene.CreateGameObject("timer").AddComponent<SessionTimer>(); });
    // This frame passes before StartTimer and must not show up in the elapsed time checked below.
    test.RunFrames(1, 0.1);
    timer->StartTimer();
    // Ten frames of 0.1 s make 1.0 s. The comparison allows a small tolerance because 0.1 has no
    // exact binary form and the steps are summed.
    test.RunFrames(10, 0.1);
    EXPECT_NEAR(timer->timeElapsed, 1.0f, 1e-4f);
    test.engine().SetAppPaused(true);
    test.RunFrames(10, 0.1);
    test.engine().SetAppPaused(false);
    // A time scale of zero is the second way to hold the timer. Neither these ten frames nor the
    // ten paused ones may add to the 1.0 s.
    engine::Time::SetTimeScale(0.0f);
    test.RunFrames(10, 0.1);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(timer->timeElapsed, 1.0f, 1e-4f);
    timer->StopTimer();
    test.RunFrames(5, 0.1);
    // Starting again continues from the held value: the five stopped frames add nothing and the
    // next five add 0.5 s, giving 1.5 s. Clearing takes a separate Reset.
    timer->StartTimer();
    test.RunFrames(5, 0.1);
    EXPECT_NEAR(timer->timeElapsed, 1.5f, 1e-4f);
    timer->Reset();
    EXPECT_EQ(timer->timeElapsed, 0.0f);
}

}  // namespace

#include "foundation/util/Instantiator.h"
#include "foundation/util/SceneObjectExtensions.h"

namespace {

TEST(SmallComponentsTest, InstantiatorMakesTheTemplateUnderItsObject) {
    engine::testing::TestEngine test;
    Instantiator* spawner = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        spawner = &scene.CreateGameObject("Spawner").AddComponent<Instantiator>();
    });
    EXPECT_EQ(spawner->Instantiate(), nullptr) << "no template set";
    // The template is a name and a function that fills the new root, here with one child, so the
    // path below has three levels.
    spawner->templateObject = {"Confetti", [](engine::GameObject& root) { engine::GameObject::Create("Piece", &root); }};
    engine::GameObject* made = spawner->Instantiate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &spawner->gameObject());
    EXPECT_EQ(SceneObjectExtensions::GetSceneObjectPath(made->transform().GetChild(0)->gameObject()), "Spawner | Confetti | Piece");
}

}  // namespace

#include "engine/render/Screen.h"
#include "foundation/util/ScreenDimmingDisabler.h"

namespace {

TEST(SmallComponentsTest, ScreenStaysAwakeWhileTheDisablerLives) {
    engine::testing::TestEngine test;
    // The timeout is set before the scene loads because the component has to find 30 there to
    // remember it and put it back later.
    engine::Screen::SetSleepTimeout(30);
    ScreenDimmingDisabler* disabler = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        disabler = &scene.CreateGameObject("awake").AddComponent<ScreenDimmingDisabler>();
    });
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
    EXPECT_EQ(disabler->originalSleepTimeout, 30);
    // The frame after this call lets the removal take effect before the timeout is read. The
    // disabler pointer must not be used from here on.
    engine::Destroy(&disabler->gameObject());
    test.RunFrames(1);
    EXPECT_EQ(engine::Screen::sleepTimeout(), 30);
}

}  // namespace

#include "foundation/util/AudioClipPlayer.h"
#include "foundation/util/ComputationUtils.h"
#include "foundation/util/Vector2Extension.h"

namespace {

// The weights are running totals, not single shares: 3, 5, 10 stand for shares of 3, 2 and 5. The
// pick is the first clip whose weight is greater than the roll, so roll 3 passes over clip 0 (3 is
// not above 3) and lands on clip 1.
TEST(SmallComponentsTest, WeightedClipPickFollowsCumulativeWeights) {
    std::vector<AudioClipPlayer::ClipConfig> clips(3);
    clips[0].weight = 3;
    clips[1].weight = 5;
    clips[2].weight = 10;
    const int expected[] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 2};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(AudioClipPlayer::PickIndex(clips, r), expected[r]) << r;
    std::vector<AudioClipPlayer::ClipConfig> one(1);
    one[0].weight = 1;
    EXPECT_EQ(AudioClipPlayer::PickIndex(one, 0), 0);
}

TEST(SmallComponentsTest, AudioClipPlayerPlaysOnceAtItsPositionAndNothingWithoutClips) {
    engine::testing::TestEngine test;
    std::vector<glm::vec3> played;
    AudioClipPlayer::SetPlayer([&](std::shared_ptr<engine::AudioClip>, const glm::vec3& at) { played.push_back(at); });
    AudioClipPlayer* player = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("speaker");
        object.transform().SetPosition({1, 2, 0});
        player = &object.AddComponent<AudioClipPlayer>();
    });
    player->PlayDefaultClip();
    player->PlayRandomClip();
    EXPECT_TRUE(played.empty());
    auto clip = engine::AudioClip::Create("beep", std::vector<float>(480, 0.0f), 1, 48000);
    player->defaultClip = clip;
    // A single entry leaves the random pick one possible result, so the test needs no seed.
    player->clips = {{1, clip}};
    player->PlayDefaultClip();
    player->PlayRandomClip();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], glm::vec3(1, 2, 0));
    AudioClipPlayer::SetPlayer({});
}

TEST(SmallComponentsTest, RemapAndClipSpeed) {
    EXPECT_FLOAT_EQ(Utils::Vector2Extension::Remap({0, 10}, 5, {100, 200}, engine::Ease::Linear), 150.0f);
    // OutBack overshoots on its way, but at the end of the input range it must land exactly on
    // 200.
    EXPECT_FLOAT_EQ(Utils::Vector2Extension::Remap({0, 10}, 10, {100, 200}, engine::Ease::OutBack), 200.0f);
    // The value is mirrored within the range: 2 + 8 - 3 = 7.
    EXPECT_FLOAT_EQ(Utils::Vector2Extension::InverseInRange({2, 8}, 3), 7.0f);
    engine::AnimationClipInfo clip;
    clip.length = 1.0f;
    clip.frameRate = 30.0f;
    // A clip of 1 s stretched to 2 s has to play at 1 / 2 = 0.5 speed.
    EXPECT_FLOAT_EQ(ComputationUtils::ComputeSpeedForDesiredDuration(clip, 2.0f), 0.5f);
}

}  // namespace
