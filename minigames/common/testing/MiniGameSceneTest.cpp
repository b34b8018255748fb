/*
 * Prepares, drives and checks a mini-game scene in a test. Construction sets up folders,
 * analytics, physics settings and the random seed, and destruction puts the process-wide settings
 * back. A test loads a scene, runs it to its end in fixed frames and then reads scores, log lines
 * and recorded events. Loading also subscribes to the core's state, which gives the play times, so
 * it must come before running.
 */
#include "minigames/common/testing/MiniGameSceneTest.h"

#include "engine/audio/AudioMixer.h"
#include "engine/base/Random.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/recording/RollingMP4Recorder.h"
#include "media/recordingcontrol/SceneRecordingManager.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "platform/analytics/IProductAnalyticsService.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace Fizzmoor::Common::testing {

namespace {

// Keeps only letters and digits, in lower case: "EggDrop: " in process 42 gives
// jh_scene_eggdrop_42. The process id keeps test programs running side by side apart, while tests
// with the same prefix in one process share the name.
std::string FolderName(const std::string& prefix) {
    std::string name = "jh_scene_";
    for (char c : prefix) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name + "_" + std::to_string(::getpid());
}

}  // namespace

MiniGameSceneTest::ScratchFolders::ScratchFolders(const std::string& name) {
    root = std::filesystem::temp_directory_path() / name;
    // Clears what an earlier test or an earlier process with the same id left behind, so each test
    // starts without files.
    std::filesystem::remove_all(root);
    setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
    setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
}

MiniGameSceneTest::ScratchFolders::~ScratchFolders() {
    if (!std::getenv("JH_KEEP_TEST_FILES")) {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the whole test program.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
}

// The folders and analytics are set before the engine exists, which is a member after them.
MiniGameSceneTest::MiniGameSceneTest(std::string logPrefix)
    : analytics(std::make_shared<platform::RecordingProductAnalytics>()),
      logPrefix_(std::move(logPrefix)),
      folders_(FolderName(logPrefix_)) {
    // These settings are static and outlive a test, so they are reset on the way in too, in case
    // other code in the process changed them.
    engine::Physics2D::ResetSettings();
    engine::Physics3D::ResetSettings();
    platform::IProductAnalyticsService::SetCurrent(analytics);
    AnalyticsManager::ResetState();
    // The spawners' and rules' draws come from the engine's generator: each run plays the same game.
    engine::Random::InitState(kRandomSeed);
}

MiniGameSceneTest::~MiniGameSceneTest() {
    // Dropped here rather than with the other members, so that the renderer is gone before the
    // settings and analytics below are reset.
    render.reset();
    engine::Physics2D::ResetSettings();
    engine::Physics3D::ResetSettings();
    AnalyticsManager::ResetState();
    platform::IProductAnalyticsService::SetCurrent(nullptr);
}

PartyGameCore& MiniGameSceneTest::Load(std::function<void(engine::Scene&)> build) {
    engine.LoadScene(std::move(build));
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    if (core == nullptr) throw std::runtime_error("the loaded scene has no game core");
    // Cleared at each load, so that the times belong to the newest core.
    playedFrom_ = playedTo_ = -1.0;
    // The callback captures this test, and the token ends the subscription with the core. Only the
    // first Playing and the first Ending are kept, so a repeated state does not move the measured
    // time.
    core->state.Subscribe([this](const GameState& state) {
        if (state == GameState::Playing && playedFrom_ < 0.0) playedFrom_ = engine::Time::time();
        if (state == GameState::Ending && playedTo_ < 0.0) playedTo_ = engine::Time::time();
    }).AddTo(core->destroyCancellationToken());
    return *core;
}

void MiniGameSceneTest::Render(int width, int height) {
    engine::WindowSettings window;
    window.width = width;
    window.height = height;
    window.headless = true;
    render = std::make_unique<engine::RenderSystem>(engine.engine(), window);
}

void MiniGameSceneTest::MixAndWaitForEncoders() {
    engine::AudioMixer& mixer = engine::AudioMixer::Instance();
    // One frame of sound, rounded to whole samples: 48000 Hz gives 800 per channel. The buffer
    // holds all channels together, hence the product in the next line.
    const int frames = static_cast<int>(mixer.sampleRate() * kFrame + 0.5);
    sound_.resize(static_cast<size_t>(frames * mixer.channels()));
    mixer.Mix(sound_.data(), frames);
    if (auto* recording = engine.scenes().FindFirst<SceneRecordingManager>(false)) {
        if (recording->sceneRecorder() && recording->sceneRecorder()->recorder) {
            recording->sceneRecorder()->recorder->WaitUntilEncoded();
        }
    }
}

bool MiniGameSceneTest::RunToEnded(PartyGameCore& core, const std::function<void()>& eachFrame, int maxFrames) {
    auto ended = [&] { return core.state.Value() == GameState::Ended; };
    // The condition also does each frame's work: it mixes the sound, then calls the caller's hook,
    // then looks for the end. The hook runs during CountingDown as well as Playing, but not during
    // setup. The state is read before the hook, so a change made there is seen a frame later.
    const bool ending = engine.RunUntil(
        [&] {
            MixAndWaitForEncoders();
            const GameState state = core.state.Value();
            if (eachFrame && (state == GameState::Playing || state == GameState::CountingDown)) eachFrame();
            return state == GameState::Ending || state == GameState::Ended;
        },
        maxFrames, kFrame);
    if (!ending) return false;
    // The end waits for the session's file, finished on a worker thread.
    for (int i = 0; i < 1'000'000 && !ended(); ++i) {
        engine.RunFrames(1, kFrame);
        MixAndWaitForEncoders();
        std::this_thread::yield();
    }
    return ended();
}

int MiniGameSceneTest::Score(int side) {
    auto* session = engine.scenes().FindFirst<BazaarPartyGameSessionController>(false);
    if (session == nullptr || session->GetScoreController(side) == nullptr) {
        // Records a failure without stopping the test; callers then compare with -1.
        ADD_FAILURE() << "no score controller for side " << side;
        return -1;
    }
    return session->GetScoreController(side)->score();
}

void MiniGameSceneTest::ExpectEveryState() {
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
}

void MiniGameSceneTest::ExpectTheWinnerAsLogged() {
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the game has a winner";
    // Side 0 is logged as Player 1 and side 1 as Player 2. A tie would look for Player 2 here, but
    // it has already failed the check above.
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
}

void MiniGameSceneTest::ExpectEveryStateAWinnerAndACleanEnd() {
    ExpectEveryState();
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains(logPrefix_ + "game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
}

std::string MiniGameSceneTest::OnePlayerWalkingAcrossRecording() {
    return MiniGameSceneKit::BundledRecordingPath("one-player-walking-across.json");
}

void MiniGameSceneTest::PrintStatesAndScores() {
    for (const engine::testing::LogLine& line : engine.log().Lines()) {
        // One match is enough, and a line that meets several conditions is printed once. The
        // prefix is checked for being empty because an empty text is found in every line.
        if (line.message.find("State updated to ") != std::string::npos ||
            (!logPrefix_.empty() && line.message.find(logPrefix_) != std::string::npos) ||
            line.level >= engine::LogLevel::Warning) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
}

std::vector<nlohmann::ordered_json> MiniGameSceneTest::Events(const std::string& name) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& record : analytics->events()) {
        if (record["event"] == name) out.push_back(record["properties"]);
    }
    return out;
}

}  // namespace Fizzmoor::Common::testing
