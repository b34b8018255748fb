#include "minigames/deduvuveda/RezOzovidaScene.h"

#include "engine/core/SceneManager.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/setup/GameSetupView.h"
#include "engine/render/ImageCodec.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "platform/recording/tests/Ffprobe.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/RezOzovidaGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class RezOzovidaSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RezOzovidaSceneTest() : MiniGameSceneTest("RezOzovida: ") {}

    PartyGameCore& Load(RezOzovidaSceneSettings settings) {
        settings.placementSeed = 5;
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { RezOzovidaScene::Build(scene, settings); });
    }
};

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->path().extension() == extension) files.push_back(it->path());
    }
    return files;
}

// "hh:mm:ss.fffffff" of the recorder's stop line, in seconds.
double RecordedSeconds(const engine::testing::LogCapture& log) {
    std::regex pattern("Recorded duration: (\\d+):(\\d+):(\\d+(\\.\\d+)?)");
    for (const engine::testing::LogLine& line : log.Lines()) {
        std::smatch match;
        if (std::regex_search(line.message, match, pattern)) {
            return std::stod(match[1]) * 3600 + std::stod(match[2]) * 60 + std::stod(match[3]);
        }
    }
    return -1.0;
}

TEST_F(RezOzovidaSceneTest, RegistersUnderItsSceneName) {
    RegisterRezOzovidaScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RezOzovida"));
}

// The whole scene on the bundled recording of two players swinging at their blocks.
TEST_F(RezOzovidaSceneTest, TheSwingRecordingPlaysAGameToTheEndWithAWinner) {
    Render();
    RezOzovidaSceneSettings settings;
    settings.input.posesFile = RezOzovidaScene::SwingRecordingPath();
    PartyGameCore& core = Load(settings);
    bool sawPlaying = false;
    ASSERT_TRUE(RunToEnded(core, [&] { sawPlaying = sawPlaying || core.state.Value() == GameState::Playing; }));
    PrintStatesAndScores();
    std::cout << "  [game] played " << PlayedSeconds() << " s of " << core.GameDuration() << "\n";
    // Breaking the ice takes real swings: two busy players play most of the time limit, not the
    // few seconds a count of every touch would give.
    EXPECT_GT(PlayedSeconds(), 0.6 * static_cast<double>(core.GameDuration()));
    EXPECT_TRUE(sawPlaying);
    ExpectEveryState();
    EXPECT_TRUE(engine.log().Contains("RezOzovida: score "));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";

    // The session's video and thumbnail, in the session's Temp folder (session saving is off).
    ASSERT_TRUE(core.session);
    using Fizzmoor::Common::SessionFileManager;
    const std::string video = SessionFileManager::GetLocalSessionVideoPath(
        core.session->localId, Fizzmoor::Common::SceneRecorder::Quality::P720, SessionFileManager::Location::Temp);
    const std::string thumbnail = SessionFileManager::GetLocalSessionVideoThumbnailPath(
        core.session->localId, Fizzmoor::Common::SceneRecorder::Quality::P720, SessionFileManager::Location::Temp);
    ASSERT_TRUE(std::filesystem::exists(video)) << video;
    auto probe = platform::testing::Probe(video);
    EXPECT_EQ(probe["video_codec"], "h264");
    EXPECT_EQ(probe["width"], "1280");
    EXPECT_EQ(probe["height"], "720");
    EXPECT_EQ(probe["r_frame_rate"], "30/1");
    EXPECT_EQ(probe["audio_codec"], "aac");
    const double recorded = RecordedSeconds(engine.log());
    ASSERT_GT(recorded, 1.0);
    // The file ends one frame after its last picture starts, which lands within half a frame of
    // the stop.
    EXPECT_NEAR(platform::testing::Duration(probe), recorded, 1.5 / 30.0) << "within one frame and a half";
    RecordProperty("videoSeconds", std::to_string(platform::testing::Duration(probe)));
    RecordProperty("recordedSeconds", std::to_string(recorded));
    std::cout << "  [media] " << video << " " << probe["width"] << "x" << probe["height"] << " @ " << probe["r_frame_rate"]
              << ", " << probe["duration"] << " s (recorded " << recorded << " s), audio " << probe["audio_codec"] << "\n";

    ASSERT_TRUE(std::filesystem::exists(thumbnail)) << thumbnail;
    engine::Image picture = engine::ImageCodec::DecodeFile(thumbnail);
    EXPECT_EQ(picture.width, 1280) << "the half-way 720-line picture";
    EXPECT_EQ(picture.height, 720);
    // Session folders lie under both the data and the cache folder.
    const size_t videos = FilesUnder(engine::AppPaths::PersistentDataPath(), ".mp4").size() +
                          FilesUnder(engine::AppPaths::TemporaryCachePath(), ".mp4").size();
    EXPECT_EQ(videos, 1u) << "no writer file is left beside the session video";

    const int left = Score(0), right = Score(1);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0) << "both players broke ice";
    ExpectTheWinnerAsLogged();
    auto* rule = engine.scenes().FindFirst<RezOzovidaGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->activatedColliderForPlayer[0]);
    EXPECT_TRUE(rule->activatedColliderForPlayer[1]);
    for (IceBlock* block : engine.scenes().FindAll<IceBlock>(false)) {
        EXPECT_EQ(block->state(), IceBlock::State::Disabled) << "every block left standing is off after the game";
    }
    // The session's analytics, with rates measured from the frame loop and the pose stream.
    EXPECT_EQ(Events("start_recording").size(), 1u);
    EXPECT_EQ(Events("end_recording").size(), 1u);
    const auto stats = Events("game_play_stats");
    ASSERT_GE(stats.size(), 2u);
    EXPECT_EQ(stats.front()["game_play_time_stamp"], "2s");
    const auto& last = stats.back();
    EXPECT_EQ(last["game_play_time_stamp"], "end_of_game");
    EXPECT_NEAR(last["avg_rendering_fps"].get<int>(), 60, 1);
    EXPECT_GT(last["avg_detection_fps"].get<int>(), 20) << "the recording is played at up to 30 detections a second";
    EXPECT_LE(last["max_detection_fps"].get<int>(), 31);
    EXPECT_GT(last["video_frame_width"].get<int>(), 0);
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// The same swings as a live tracker gives them (trembling points, wrists that jump for a frame or
// go missing, dropped pose frames): a trembling pick must not break the ice faster, so the game
// still lasts most of its time.
TEST_F(RezOzovidaSceneTest, UnderLiveTrackingNoiseTheSwingsStillTakeMostOfTheGame) {
    RezOzovidaSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "two-players-swinging-live.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    std::cout << "  [game] played " << PlayedSeconds() << " s of " << core.GameDuration() << "\n";
    EXPECT_GT(PlayedSeconds(), 0.6 * static_cast<double>(core.GameDuration()));
    EXPECT_GT(Score(0), 0);
    EXPECT_GT(Score(1), 0);
    // (Nothing is rendered here, so the session's pictures fail; the hit road must not.)
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "Target hit exception"), 0);
}

// The setup screen waits until both players stand in their boxes: one player alone never starts.
TEST_F(RezOzovidaSceneTest, TheSetupScreenWaitsForBothPlayers) {
    RezOzovidaSceneSettings settings;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-jumping.json").string();
    PartyGameCore& core = Load(settings);
    engine.RunFrames(60 * 20, kFrame);
    EXPECT_EQ(core.state.Value(), GameState::Setup);
    auto* view = engine.scenes().FindFirst<Fizzmoor::Common::GameSetupView>(false);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->model(), nullptr);
    EXPECT_EQ(view->model()->setupStage.Value(), Fizzmoor::Common::GameSetupViewModel::SetupStage::Calibrating);
}

// Bad input: only one player ever in the frame (so no setup screen, which would wait for the
// second); player two's picks never switch on.
TEST_F(RezOzovidaSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    RezOzovidaSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-jumping.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    auto* rule = engine.scenes().FindFirst<RezOzovidaGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_FALSE(rule->activatedColliderForPlayer[1]);
    EXPECT_EQ(Score(1), 0);
}

// Bad input: a recording file that is not there, so nobody is ever seen; the game still ends.
TEST_F(RezOzovidaSceneTest, AGameWithNobodySeenEndsByTime) {
    PartyGameCore& core = Load(NobodySeen(RezOzovidaSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.log().Contains("winner nobody"));
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida
