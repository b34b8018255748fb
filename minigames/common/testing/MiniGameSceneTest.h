#pragma once

#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {

// A mini-game scene run headless on the manual clock: analytics recorded, physics settings
// reset, the app's data folders in a scratch folder of the test, and helpers to load a scene,
// run it to Ended and read its scores. `logPrefix` is the game's own log prefix ("EggDrop: ").
class MiniGameSceneTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    // Longer than any game: the setup, its play time, the end countdown and the end sound.
    static constexpr int kMaxFrames = 60 * 70;
    // The engine generator's seed for every scene test.
    static constexpr uint32_t kRandomSeed = 20261227;

    explicit MiniGameSceneTest(std::string logPrefix);
    ~MiniGameSceneTest() override;

    // Loads the scene `build` makes as the only scene and answers its core; a scene without one
    // fails the test (thrown, so the test stops there).
    PartyGameCore& Load(std::function<void(engine::Scene&)> build);
    // The same for a game's scene builder and its settings.
    template <class Settings>
    PartyGameCore& Load(void (*build)(engine::Scene&, const Settings&), Settings settings) {
        return Load([build, settings = std::move(settings)](engine::Scene& scene) { build(scene, settings); });
    }
    // A headless renderer, for scenes that capture thumbnails or record their session.
    void Render(int width = 1280, int height = 720);

    // Plays up to Ending, then frames until the session's file is done and the game has ended.
    // Every frame mixes its sound on the test's clock and waits for the recording's encoders, so
    // the run is the same however fast the machine is. `eachFrame` sees every frame of play.
    bool RunToEnded(PartyGameCore& core, const std::function<void()>& eachFrame = {}, int maxFrames = kMaxFrames);

    int Score(int side);
    // Active objects with a T in the loaded scenes.
    template <class T>
    size_t LiveCount() {
        return engine.scenes().FindAll<T>(false).size();
    }
    // Seconds from the first Playing to the first Ending of the core Load answered; -1 before both.
    double PlayedSeconds() const { return playedFrom_ >= 0.0 && playedTo_ >= 0.0 ? playedTo_ - playedFrom_ : -1.0; }

    // The core went through every state.
    void ExpectEveryState();
    // The sides' scores differ and the game logged the winner they give.
    void ExpectTheWinnerAsLogged();
    // A game played to its end: the core went through every state, the sides' scores differ, the
    // game logged its "game over" line and no error was logged.
    void ExpectEveryStateAWinnerAndACleanEnd();
    // Leaves the scene for an empty one: no object with a T may outlive it.
    template <class T>
    void ExpectNoneOutlivesTheScene() {
        engine.LoadScene([](engine::Scene&) {});
        EXPECT_EQ(engine.scenes().FindAll<T>(false).size(), 0u) << "nothing outlives its scene";
    }
    // Bad input: one player only, who walks across the picture and out of it, without the setup
    // screen; the game still reaches Ended and logs no error.
    template <class Settings>
    void ExpectOnePlayerWalkingAcrossReachesTheEnd(void (*build)(engine::Scene&, const Settings&), Settings settings) {
        PartyGameCore& core = Load(build, OnePlayerWalkingAcross(std::move(settings)));
        ASSERT_TRUE(RunToEnded(core));
        EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
    }
    static std::string OnePlayerWalkingAcrossRecording();
    // The settings of a game with one player only, who walks across the picture and out of it,
    // without the setup screen (which would wait for the second player).
    template <class Settings>
    static Settings OnePlayerWalkingAcross(Settings settings) {
        settings.input.posesFile = OnePlayerWalkingAcrossRecording();
        settings.withSetupScreen = false;
        return settings;
    }
    // The settings of a game with nobody ever in view: a recording that is not there (its error is
    // logged), without the setup screen.
    template <class Settings>
    static Settings NobodySeen(Settings settings) {
        settings.input.posesFile = "assets/poses/no-such-recording.json";
        settings.withSetupScreen = false;
        return settings;
    }
    // The game's account of itself: states, its own lines and every warning, printed for the record.
    void PrintStatesAndScores();
    // The properties of every analytics event of that name, in order.
    std::vector<nlohmann::ordered_json> Events(const std::string& name) const;
    const std::filesystem::path& scratchFolder() const { return folders_.root; }

    std::shared_ptr<platform::RecordingProductAnalytics> analytics;

private:
    struct ScratchFolders {
        explicit ScratchFolders(const std::string& name);
        ~ScratchFolders();
        std::filesystem::path root;
    };
    void MixAndWaitForEncoders();

    std::string logPrefix_;
    ScratchFolders folders_;
    std::vector<float> sound_;
    double playedFrom_ = -1.0;
    double playedTo_ = -1.0;

protected:
    engine::testing::TestEngine engine;
    std::unique_ptr<engine::RenderSystem> render;
};

}  // namespace Fizzmoor::Common::testing
