/*
 * Checks the chain from a beat raised on the listener, through the detector and the player, to a
 * running particle system. The same beat is raised twice, first with the player enabled and then
 * disabled, with the particles stopped in between.
 */
#include "minigames/copycat/AudioBeatBasedParticlePlayer.h"

#include "buildingblocks/beatkit/AudioBeatDetector.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioBeatListener.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace Fizzmoor::CopyCat {
namespace {

TEST(AudioBeatBasedParticlePlayerTest, PlaysItsParticlesOnEachBeatOnlyWhileEnabled) {
    engine::testing::TestEngine test;
    engine::AudioBeatListener* listener = nullptr;
    AudioBeatBasedParticlePlayer* player = nullptr;
    engine::ParticleSystem* particles = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        listener = &scene.CreateGameObject("ear").AddComponent<engine::AudioBeatListener>();
        auto& detector = scene.CreateGameObject("detector").AddComponent<Rhythm::AudioBeatDetector>();
        detector.audioEventListener = listener;
        engine::GameObject& sparkle = scene.CreateGameObject("sparkle");
        particles = &sparkle.AddComponent<engine::ParticleSystem>();
        // Must be off, or the particles could be playing without any beat and the first
        // expectation would fail.
        particles->main.playOnAwake = false;
        particles->main.loop = false;
        particles->main.duration = 0.2f;
        player = &sparkle.AddComponent<AudioBeatBasedParticlePlayer>();
        player->audioBeatDetector = &detector;
        player->particleSystemToPlay = particles;
    });
    // Two frames without a beat give the baseline: nothing plays yet.
    test.RunFrames(2);
    EXPECT_FALSE(particles->isPlaying());
    listener->onBeat.Invoke(engine::Time::time());
    test.RunFrames(1);
    EXPECT_TRUE(player->isOnBeat);
    EXPECT_TRUE(particles->isPlaying());
    // Stopped and cleared so that particles left from the first beat cannot be mistaken for a
    // reaction to the second.
    particles->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    ASSERT_FALSE(particles->isPlaying());
    player->SetEnabled(false);
    listener->onBeat.Invoke(engine::Time::time());
    test.RunFrames(1);
    EXPECT_FALSE(particles->isPlaying()) << "a disabled player plays nothing";
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
