/*
 * Tests the beat detector, the colour and scale changers that follow it, and the colour helpers.
 * The fixture's Build loads a scene with a listener and a detector, records the time of each
 * OnBeat in beatTimes and lets a test add its own objects. A test then raises beats through the
 * listener or gives the detector a song, advances time with RunFrames and checks what the
 * components show. Build has to run before Beat, which uses the listener it creates. The click
 * track test has the listener detect beats in mixed audio instead.
 */
#include "buildingblocks/beatkit/AudioBeatBasedColorChanger.h"
#include "buildingblocks/beatkit/AudioBeatBasedImageSetColorChanger.h"
#include "buildingblocks/beatkit/AudioBeatBasedLineRendererSetColorChanger.h"
#include "buildingblocks/beatkit/AudioBeatBasedMpImageSetColorChanger.h"
#include "buildingblocks/beatkit/AudioBeatBasedScaleChanger.h"
#include "buildingblocks/beatkit/AudioBeatDetector.h"
#include "buildingblocks/beatkit/ColorUtils.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Rhythm {
namespace {

using engine::GameObject;
using engine::testing::TestEngine;

// All three colours are opaque, so the distances measured between them come from red, green and
// blue alone.
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};
const glm::vec4 kBlack{0, 0, 0, 1};

std::shared_ptr<MusicInfo> Song(int bpm) {
    auto song = std::make_shared<MusicInfo>();
    song->musicName = "Song";
    song->musicBpm = bpm;
    return song;
}

// A detector fed by a beat listener, and the changers under test, in one scene.
class BeatChangersTest : public ::testing::Test {
protected:
    // `more` runs last, when the detector already exists, so a test can hand it to the changers it
    // creates.
    void Build(const std::function<void(engine::Scene&)>& more = {}) {
        test.LoadScene([&](engine::Scene& scene) {
            GameObject& ear = scene.CreateGameObject("ear");
            listener = &ear.AddComponent<engine::AudioBeatListener>();
            detector = &scene.CreateGameObject("detector").AddComponent<AudioBeatDetector>();
            detector->audioEventListener = listener;
            // Stamped with the fixed-step clock, because the tempo test compares the gaps with
            // fixedDeltaTime.
            detector->OnBeat.Add([this] { beatTimes.push_back(engine::Time::fixedTime()); });
            if (more) more(scene);
        });
    }

    AudioBeatBasedColorChanger& ColorChanger(engine::Scene& scene, std::vector<glm::vec4> colors, float timeToBeat,
                                             float restRate) {
        GameObject& object = scene.CreateGameObject("pulse");
        // Starting at the rest colour means that any distance from black seen later was caused by
        // a beat.
        object.AddComponent<engine::ui::Image>().SetColor(kBlack);
        auto& changer = object.AddComponent<AudioBeatBasedColorChanger>();
        changer.audioBeatDetector = detector;
        changer.beatColors = std::move(colors);
        changer.restColor = kBlack;
        changer.timeToBeat = timeToBeat;
        changer.restSmoothTime = restRate;
        return changer;
    }

    // A beat as the listener raises it.
    void Beat() { listener->onBeat.Invoke(engine::Time::time()); }

    TestEngine test;
    engine::AudioBeatListener* listener = nullptr;
    AudioBeatDetector* detector = nullptr;
    std::vector<double> beatTimes;
};

TEST_F(BeatChangersTest, TempoBeatsAtTheFirstFrameAndEveryBeatLengthOfFixedStepTime) {
    Build();
    detector->SetBeatProviderType(AudioBeatDetector::BeatProviderType::MusicInfo);
    test.RunFrames(30);
    EXPECT_TRUE(beatTimes.empty()) << "no song, no beats";
    // Raised on purpose while the detector is in tempo mode, where it must have no effect.
    Beat();
    test.RunFrames(1);
    EXPECT_TRUE(beatTimes.empty()) << "listener beats are ignored in tempo mode";

    detector->SetMusicInfo(Song(120));
    // Taken before the frame runs, so the first beat can be measured from the moment the song was
    // set.
    const double start = engine::Time::fixedTime();
    test.RunFrames(1);
    ASSERT_EQ(beatTimes.size(), 1u);
    EXPECT_LE(beatTimes[0] - start, engine::Time::fixedDeltaTime() + 1e-6) << "at once on the first frame with a song";
    test.RunFrames(300);  // 5 s
    // At 120 bpm a beat lasts 60 / 120 = 0.5 s, so 5 s hold about ten beats after the first.
    // Asking for ten in all leaves one to spare for gaps that run slightly long.
    ASSERT_GE(beatTimes.size(), 10u);
    for (size_t i = 1; i < beatTimes.size(); ++i) {
        const double gap = beatTimes[i] - beatTimes[i - 1];
        // A beat may come up to one fixed step late but not early, so the lower bound allows only
        // for rounding.
        EXPECT_GE(gap, 0.5 - 1e-6) << "beat " << i;
        EXPECT_LE(gap, 0.5 + engine::Time::fixedDeltaTime() + 1e-6) << "beat " << i << ": within one fixed step";
    }
    EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, AudioBeatDetector::kNoBpmWarning), 0);
}

TEST_F(BeatChangersTest, ASongWithoutTempoWarnsAndBeatsOnce) {
    Build();
    detector->SetBeatProviderType(AudioBeatDetector::BeatProviderType::MusicInfo);
    detector->SetMusicInfo(Song(0));
    // Checked before any frame runs, so the warning has to come from SetMusicInfo itself.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, "No bpm for this song"), 1);
    test.RunFrames(120);
    // In 120 frames, or 2 s, only the immediate first beat may appear, since there is no beat
    // length to schedule another.
    EXPECT_EQ(beatTimes.size(), 1u);
}

TEST_F(BeatChangersTest, ListenerModePassesOnEveryListenerBeatOnceAndIgnoresTheTempo) {
    Build();
    // At 240 bpm a beat lasts 0.25 s, so the 60 frames below would bring several beats if the
    // tempo counted. No provider type is set, so this also relies on listener mode being the
    // default.
    detector->SetMusicInfo(Song(240));
    test.RunFrames(60);
    EXPECT_TRUE(beatTimes.empty());
    for (int i = 0; i < 3; ++i) {
        Beat();
        // Frames between the beats give a repeated beat the chance to show up in the count.
        test.RunFrames(5);
    }
    EXPECT_EQ(beatTimes.size(), 3u);
}

TEST_F(BeatChangersTest, ColourReachesTheBeatColourInTimeToBeatThenEasesBackToRest) {
    AudioBeatBasedColorChanger* changer = nullptr;
    Build([&](engine::Scene& scene) { changer = &ColorChanger(scene, {}, 0.25f, 6.0f); });
    engine::ui::Image* image = changer->GetComponent<engine::ui::Image>();
    test.RunFrames(2);
    Beat();
    test.RunFrames(1);
    EXPECT_TRUE(changer->isOnBeat);
    int framesToWhite = 0;
    // The cap ends the loop if the flag never clears; 100 frames are far more than the 15 that
    // 0.25 s takes, so the check below then fails.
    while (changer->isOnBeat && framesToWhite < 100) {
        test.RunFrames(1);
        ++framesToWhite;
    }
    EXPECT_NEAR(framesToWhite * TestEngine::kFrame, 0.25, 2.5 * TestEngine::kFrame) << "no beat colours: white";
    EXPECT_NEAR(glm::length(image->color() - glm::vec4(1.0f)), 0.0f, 1e-4f);

    test.RunFrames(60);
    EXPECT_FALSE(changer->isOnBeat);
    EXPECT_LT(glm::length(image->color() - kBlack), 0.01f) << "eased back toward the rest colour";
}

TEST_F(BeatChangersTest, ABeatDuringAMovementRestartsItFromTheColourOfThatMoment) {
    AudioBeatBasedColorChanger* changer = nullptr;
    Build([&](engine::Scene& scene) { changer = &ColorChanger(scene, {kRed, kBlue}, 0.5f, 0.5f); });
    engine::ui::Image* image = changer->GetComponent<engine::ui::Image>();
    test.RunFrames(1);
    Beat();
    // Ten of the 30 frames that a timeToBeat of 0.5 s takes, so the colour must be clear of both
    // black and its target.
    test.RunFrames(10);
    // Copied now, because the next beat draws a new index.
    const glm::vec4 first = changer->beatColors[static_cast<size_t>(changer->randomIndex)];
    const glm::vec4 halfway = image->color();
    EXPECT_GT(glm::length(halfway - kBlack), 0.1f);
    EXPECT_GT(glm::length(halfway - first), 0.1f) << "still on its way";

    Beat();
    test.RunFrames(1);
    const glm::vec4 second = changer->beatColors[static_cast<size_t>(changer->randomIndex)];
    // One frame is a small part of the movement, so the colour must still be near `halfway`; a
    // restart from black would put it further away.
    EXPECT_LT(glm::length(image->color() - halfway), 0.1f) << "restarts from where it was";
    // Long enough to finish the 30-frame movement and spend about ten frames easing back. The low
    // rest rate of 0.5 keeps the colour near its peak, and the tolerance of 0.15 covers the rest.
    test.RunFrames(40);
    EXPECT_FALSE(changer->isOnBeat);
    EXPECT_LT(glm::length(image->color() - second), 0.15f) << "the newly drawn colour, eased a little since";
    // Many draws, because a single one could miss an index outside the two colours.
    for (int i = 0; i < 50; ++i) {
        Beat();
        test.RunFrames(1);
        EXPECT_TRUE(changer->randomIndex == 0 || changer->randomIndex == 1);
    }
}

TEST_F(BeatChangersTest, AnInactiveChangerKeepsItsValueAndStaysBeatingUntilABeatReachesItActive) {
    AudioBeatBasedScaleChanger* changer = nullptr;
    Build([&](engine::Scene& scene) {
        changer = &scene.CreateGameObject("bounce").AddComponent<AudioBeatBasedScaleChanger>();
        changer->audioBeatDetector = detector;
        changer->beatScale = glm::vec3(2.0f);
        changer->restScale = glm::vec3(1.0f);
        changer->timeToBeat = 0.1f;
        changer->restSmoothTime = 5.0f;
    });
    test.RunFrames(1);
    changer->SetEnabled(false);
    // The beat still reaches the disabled changer and sets its flag, but the scale must not move.
    Beat();
    test.RunFrames(20);
    EXPECT_TRUE(changer->isOnBeat);
    EXPECT_EQ(changer->transform().localScale(), glm::vec3(1.0f));
    changer->SetEnabled(true);
    // Neither the rest scale 1 nor the beat scale 2, so a movement toward either would show.
    changer->transform().SetLocalScale(glm::vec3(1.5f));
    test.RunFrames(20);
    EXPECT_EQ(changer->transform().localScale(), glm::vec3(1.5f)) << "beating without a routine: no rest easing";

    // This beat arrives while the changer is enabled, so the movement runs and the flag can clear
    // again.
    Beat();
    test.RunFrames(1);
    int frames = 0;
    while (changer->isOnBeat && frames < 100) {
        test.RunFrames(1);
        ++frames;
    }
    // A timeToBeat of 0.1 s is 6 frames; 9 leaves a little slack.
    EXPECT_LE(frames, 9);
    EXPECT_NEAR(changer->transform().localScale().x, 2.0f, 1e-4f);
    test.RunFrames(60);
    EXPECT_NEAR(changer->transform().localScale().y, 1.0f, 0.01f);
}

TEST_F(BeatChangersTest, SetColourChangersPushEveryColourToTheirTargets) {
    engine::ui::Image* image = nullptr;
    engine::ui::ProceduralImage* shape = nullptr;
    engine::LineRenderer* line = nullptr;
    std::vector<AudioBeatBasedSetColorChanger*> changers;
    Build([&](engine::Scene& scene) {
        image = &scene.CreateGameObject("image").AddComponent<engine::ui::Image>();
        shape = &scene.CreateGameObject("shape").AddComponent<engine::ui::ProceduralImage>();
        line = &scene.CreateGameObject("line").AddComponent<engine::LineRenderer>();
        auto& images = scene.CreateGameObject("images").AddComponent<AudioBeatBasedImageSetColorChanger>();
        images.images = {image};
        auto& shapes = scene.CreateGameObject("shapes").AddComponent<AudioBeatBasedMpImageSetColorChanger>();
        shapes.mpImages = {shape};
        auto& lines = scene.CreateGameObject("lines").AddComponent<AudioBeatBasedLineRendererSetColorChanger>();
        lines.lineRenderers = {line};
        changers = {&images, &shapes, &lines};
        for (AudioBeatBasedSetColorChanger* changer : changers) {
            changer->audioBeatDetector = detector;
            changer->beatColors = {kRed};
            changer->restColor = kBlue;
            // Puts the changers and their targets at the rest colour before the first beat.
            changer->SetColor(kBlue);
            changer->timeToBeat = 0.1f;
            changer->restSmoothTime = 5.0f;
        }
    });
    // Reads the colours from the targets rather than the changers, to prove they were pushed. The
    // line's colour is copied by component so that all three compare as glm::vec4.
    auto shown = [&] {
        return std::vector<glm::vec4>{image->color(), shape->color(),
                                      {line->startColor.r, line->startColor.g, line->startColor.b, line->startColor.a}};
    };
    test.RunFrames(1);
    Beat();
    // Watching the first changer is enough, as all three share the detector and the timing; the
    // next line confirms that the others finished too.
    for (int i = 0; i < 30 && changers[0]->isOnBeat; ++i) test.RunFrames(1);
    for (AudioBeatBasedSetColorChanger* changer : changers) EXPECT_FALSE(changer->isOnBeat);
    for (const glm::vec4& color : shown()) EXPECT_LT(glm::length(color - kRed), 1e-4f);
    EXPECT_EQ(line->startColor, line->endColor);
    for (AudioBeatBasedSetColorChanger* changer : changers) EXPECT_EQ(changer->GetColor(), image->color());
    test.RunFrames(90);
    for (const glm::vec4& color : shown()) EXPECT_LT(glm::length(color - kBlue), 0.01f) << "rest pushed every frame";
}

// End to end: a synthesised click track played through the mixer; the listener hears the clicks,
// the detector passes them on and a colour and a scale changer pulse with them.
TEST_F(BeatChangersTest, ChangersFollowTheClicksOfPlayingMusic) {
    constexpr int kRate = engine::AudioMixer::kDefaultSampleRate;
    // Two channels, which is why the output buffer below holds 800 * 2 samples.
    engine::AudioMixer::Instance().SetFormat(kRate, 2);
    AudioBeatBasedColorChanger* color = nullptr;
    AudioBeatBasedScaleChanger* scale = nullptr;
    engine::AudioSource* music = nullptr;
    Build([&](engine::Scene& scene) {
        // Rising in 0.08 s and resting at a fast rate lets each pulse fade before the next click,
        // 0.5 s later.
        color = &ColorChanger(scene, {kRed}, 0.08f, 10.0f);
        scale = &color->gameObject().AddComponent<AudioBeatBasedScaleChanger>();
        scale->audioBeatDetector = detector;
        scale->beatScale = glm::vec3(1.5f);
        scale->timeToBeat = 0.08f;
        scale->restSmoothTime = 10.0f;
        music = &scene.CreateGameObject("music").AddComponent<engine::AudioSource>();
    });
    std::vector<float> samples(kRate * 3, 0.0f);
    std::vector<double> clicks;
    // Gives six clicks, at 0.3, 0.8, 1.3, 1.8, 2.3 and 2.8 s. The last leaves 0.2 s of the track
    // for its pulse to peak.
    for (double t = 0.3; t < 2.9; t += 0.5) {
        clicks.push_back(t);
        for (int j = 0; j < 600; ++j) {
            // A 1200 Hz tone that fades by a factor of e every 200 samples, down to about 5 %
            // after 600, so each click is a short burst followed by silence.
            samples[static_cast<size_t>(t * kRate) + j] =
                0.6f * std::exp(-j / 200.0f) * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1200.0 * j / kRate));
        }
    }
    music->SetClip(engine::AudioClip::Create("clicks", samples, 1, kRate));
    music->Play();
    const double start = engine::Time::time();
    std::vector<float> out(800 * 2);
    std::vector<double> redAt, bigAt;
    bool red = false, big = false;
    // At 60 frames a second, 180 frames cover the 3 s of the track.
    for (int frame = 0; frame < 180; ++frame) {
        // Mixing 800 sample frames before each engine frame keeps the audio in step with engine
        // time, as 800 is a sixtieth of a second at 48 kHz.
        engine::AudioMixer::Instance().Mix(out.data(), 800);
        test.RunFrames(1);
        // Both thresholds lie at 90 % of the way from rest to peak: 0.9 between 0 and 1 for red,
        // 1.45 between 1 and 1.5 for the scale.
        const bool nowRed = color->GetComponent<engine::ui::Image>()->color().r > 0.9f;
        const bool nowBig = scale->transform().localScale().x > 1.45f;
        // Only the step from below to above the threshold is recorded, so a pulse that stays high
        // for several frames counts once.
        if (nowRed && !red) redAt.push_back(engine::Time::time() - start);
        if (nowBig && !big) bigAt.push_back(engine::Time::time() - start);
        red = nowRed;
        big = nowBig;
    }
    EXPECT_EQ(beatTimes.size(), clicks.size());
    // The sizes are asserted rather than expected, because the loop below indexes all three lists
    // by click.
    ASSERT_EQ(redAt.size(), clicks.size()) << "the colour pulses once per click and rests between";
    ASSERT_EQ(bigAt.size(), clicks.size()) << "so does the scale";
    for (size_t i = 0; i < clicks.size(); ++i) {
        // A click is heard in the frame after it is mixed and the pulse peaks timeToBeat later.
        EXPECT_GT(redAt[i], clicks[i]) << "pulse " << i;
        // The limit is about 0.15 s after the click, well under the 0.5 s spacing, so a pulse
        // cannot pass for that of a neighbouring click.
        EXPECT_LT(redAt[i], clicks[i] + 0.08 + 4 * TestEngine::kFrame) << "pulse " << i;
        EXPECT_NEAR(bigAt[i], redAt[i], 1.5 * TestEngine::kFrame) << "pulse " << i;
    }
}

TEST(ColorUtilsTest, BytesAndClampedInterpolation) {
    // 51 / 255 = 0.2, so the blue channel checks the scaling as well as the two ends of the range.
    EXPECT_EQ(ColorUtils::Color255(255, 0, 51, 255), glm::vec4(1.0f, 0.0f, 0.2f, 1.0f));
    EXPECT_EQ(ColorUtils::InterpolateColor(kBlack, kRed, 0.5f), glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
    // Without clamping, a factor of 3 would give a red of 3 and a factor of -1 a red of -1.
    EXPECT_EQ(ColorUtils::InterpolateColor(kBlack, kRed, 3.0f), kRed);
    EXPECT_EQ(ColorUtils::InterpolateColor(kBlack, kRed, -1.0f), kBlack);
}

}  // namespace
}  // namespace Rhythm
