/*
 * Builds a running party game scene for tests and records what its core publishes. The constructor
 * points the process-wide services at test doubles and a temporary folder, loads the scene through
 * Build, then subscribes to the core's state and appends what arrives to seen. Tests step the
 * clock with Run and the methods built on it, feed input through CameraFrame, StartPlaying and
 * SetScores, and read the outcome from seen, product and gateway. Since the services are global,
 * use one rig at a time in a process; its destructor takes the scene down before it withdraws
 * them.
 */
#pragma once

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/CvMockDetector.h"
#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/testing/RecordingSessionGateway.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "platform/analytics/IAttributionService.h"
#include "platform/analytics/IEngagementService.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Fizzmoor::Common::testing {

// Announces nothing: tests feed camera frames and poses through the manager's events.
class SilentMockDetector : public Lumo::CvMockDetector {
public:
    void StartRunning() override {}
    void StopRunning() override {}
};

// What a scene gives the core; each peer can be left out.
struct RigOptions {
    // Plays this pose recording instead of a silent mock detector (a missing file plays nothing).
    std::string recordingPath;
    bool enableTimeLimit = true;
    int timeLimit = 20;
    // With a channel left out the core is handed a null pointer for it; with audio or metrics left
    // out, Build doesn't touch that field of the core.
    bool withStateChannel = true;
    bool withEventChannel = true;
    bool withAudio = true;
    bool withMetricsTracker = true;
    // Seconds of the end sound; 0 for none.
    float endSoundSeconds = 0.0f;
    bool enableMinScoreLimit = false;
    int scoreMinimum = 0;
    bool enableMaxScoreLimit = false;
    int scoreMaximum = 0;
    // Extra objects, made after the core and its peers.
    std::function<void(engine::Scene&, PartyGameCore&)> extra;
};

// A scene with a party game core and the peers of RigOptions, on a manual clock of exact
// quarter-second frames. Analytics, preferences and the session gateway are test doubles.
class CoreRig {
public:
    // A quarter is exact in binary, so adding it up in a double brings no rounding: four frames
    // make exactly 1.0.
    static constexpr double kStep = 0.25;

    std::unique_ptr<engine::testing::TestEngine> test;
    // These plain pointers are set by Build and belong to the scene inside test, so they dangle
    // once test is reset. audio and metrics stay null when their option is off.
    PartyGameCore* core = nullptr;
    BazaarPartyGameSessionController* sessions = nullptr;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    Lumo::CvDetectionManager* detection = nullptr;
    Rhythm::AudioSourceManager* audio = nullptr;
    MetricsTracker* metrics = nullptr;
    std::shared_ptr<GameStateChannel> stateChannel;
    std::shared_ptr<RBGameEventChannel> eventChannel;
    std::shared_ptr<platform::RecordingProductAnalytics> product = std::make_shared<platform::RecordingProductAnalytics>();
    std::shared_ptr<RecordingSessionGateway> gateway = std::make_shared<RecordingSessionGateway>();
    std::shared_ptr<PointsScore> leftScore = std::make_shared<PointsScore>(0, false);
    std::shared_ptr<PointsScore> rightScore = std::make_shared<PointsScore>(1, false);
    // Every state the core published, with the scaled time and frame it was published at.
    struct Seen {
        GameState state;
        double time;
        int frame;
    };
    std::vector<Seen> seen;
    // Number of the frame being run or, between calls, of the last one run; 0 until the first Run.
    int frame = 0;

    explicit CoreRig(RigOptions options = {}) {
        // The process id keeps test programs that run at once apart, and the object's address does
        // the same for rigs within one process.
        folder_ = std::filesystem::temp_directory_path() / ("jh-core-" + std::to_string(getpid()) + "-" +
                                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
        prefs_ = std::make_unique<engine::PreferenceStore>(folder_ / "prefs.sqlite");
        // UseStore gets a plain pointer, so prefs_ has to live until the destructor has put null
        // in its place.
        PlayerPrefsStore::UseStore(prefs_.get());
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(gateway);
        SessionFileManager::SetRootFolder(folder_ / "sessions");
        PartyMinigameAnalyticsTracker::ResetState();

        // The services above are set before the scene loads, because its components may reach for
        // them as soon as they are created.
        test = std::make_unique<engine::testing::TestEngine>();
        test->LoadScene([&](engine::Scene& scene) { Build(scene, options); });
        core->ignoresAppPause = false;
        // The subscription is tied to the core's lifetime, so the captured this isn't called once
        // the core is gone. States published while the scene was loading came too early to be
        // recorded.
        core->state.Subscribe([this](const GameState& value) { seen.push_back({value, engine::Time::time(), frame}); })
            .AddTo(core->destroyCancellationToken());
        // Drops a value that subscribing may have delivered at once, so seen holds just what is
        // published from here on.
        seen.clear();
    }

    ~CoreRig() {
        // The scene goes first, while the store and services its objects may use on the way out
        // still exist. Left to the members' own order, prefs_ would be destroyed before test, as
        // the last one declared goes first.
        test.reset();
        AnalyticsManager::ResetState();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        PartyMinigameAnalyticsTracker::ResetState();
        // The global pointer is cleared before the store it points to is destroyed.
        PlayerPrefsStore::UseStore(nullptr);
        prefs_.reset();
        std::error_code ignored;
        // Comes after prefs_ has let go of its database file. This overload reports a failed
        // removal in the error_code instead of throwing out of the destructor.
        std::filesystem::remove_all(folder_, ignored);
    }

    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Raised before the frame runs, so a state published during the first frame is
            // recorded with 1.
            ++frame;
            test->RunFrames(1, kStep);
        }
    }
    // Rounds to the nearest whole frame: 0.7 s is 2.8 steps and runs 3 frames, 0.6 s is 2.4 steps
    // and runs 2.
    void RunSeconds(double seconds) { Run(static_cast<int>(seconds / kStep + 0.5)); }
    // Tests the state before each frame, so it runs none if wanted already holds, and a state
    // reached on the last allowed frame still counts. The default of 400 frames is 100 s. A state
    // both entered and left within one frame goes unnoticed here; First and Count find it in seen.
    bool RunUntil(GameState wanted, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && core->state.Value() != wanted; ++i) Run();
        return core->state.Value() == wanted;
    }

    // Raises the manager's event by hand with a null pointer for the frame data, so listeners
    // learn that a frame came but get no picture.
    void CameraFrame() { detection->captureCameraFrame.Invoke(Lumo::FrameInformation{nullptr, false}); }
    // First camera frame, then setup done: Playing from the next frame on.
    void StartPlaying() {
        // One frame runs before the camera event and one after the setup call, so on a new rig
        // frame is 2 on return and 0.5 s have been stepped.
        Run();
        CameraFrame();
        core->OnInitialSetupDone();
        Run();
    }

    // Takes absolute scores and turns them into deltas: going from 3 to 5 passes 2, going from 3
    // to 1 passes -2. Each controller gets its score object after the change, left before right.
    void SetScores(int leftValue, int rightValue) {
        leftScore->UpdateValueByDelta(leftValue - leftScore->value());
        left->UpdateScore(leftScore);
        rightScore->UpdateValueByDelta(rightValue - rightScore->value());
        right->UpdateScore(rightScore);
    }

    // The result points into seen, so use it before running more frames: a later push_back can
    // move the entries. Null if the state wasn't recorded.
    const Seen* First(GameState state) const {
        for (const Seen& entry : seen)
            if (entry.state == state) return &entry;
        return nullptr;
    }
    // Counts publications rather than distinct states, so a state published twice gives 2.
    int Count(GameState state) const {
        int count = 0;
        for (const Seen& entry : seen) count += entry.state == state ? 1 : 0;
        return count;
    }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product->events()) names.push_back(event["event"].get<std::string>());
        return names;
    }

private:
    // Runs inside LoadScene and sets the references between the objects by hand.
    void Build(engine::Scene& scene, const RigOptions& options) {
        engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
        detection = &detectionObject.AddComponent<Lumo::CvDetectionManager>();
        if (options.recordingPath.empty()) {
            detection->mockDetector = &detectionObject.AddComponent<SilentMockDetector>();
        } else {
            auto& recording = detectionObject.AddComponent<Lumo::PoseRecordingMockDetector>();
            recording.recordingPath = options.recordingPath;
            detection->mockDetector = &recording;
        }

        engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
        sessions = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
        left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
        right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
        sessions->leftScoreController = left;
        sessions->rightScoreController = right;

        // One config object is shared by the activity and the core, so a change made through
        // either is seen by both.
        auto config = std::make_shared<BestOfNMetagameConfig>();
        if (options.endSoundSeconds > 0.0f) {
            // The clip is silent at 1000 samples a second, so 0.5 s gives 500 zeros and the
            // sound's length is the one thing a test can notice.
            int frames = static_cast<int>(options.endSoundSeconds * 1000.0f);
            config->endMinigameSound = std::make_shared<engine::AudioClip>("end", std::vector<float>(frames, 0.0f), 1, 1000);
        }

        engine::GameObject& coreObject = scene.CreateGameObject("PartyGameCore");
        core = &coreObject.AddComponent<PartyGameCore>();
        auto activity = std::make_shared<ActivityBase>();
        activity->id = GameId::EggDrop;
        activity->enableTimeLimit = options.enableTimeLimit;
        // The override flag is set in every case, so timeLimit goes in as the custom limit even
        // when enableTimeLimit is off.
        activity->overrideMetagameTimeLimit = true;
        activity->customTimeLimit = options.timeLimit;
        activity->metagameConfig = config;
        activity->enableMinScoreLimit = options.enableMinScoreLimit;
        activity->scoreMinimum = options.scoreMinimum;
        activity->enableMaxScoreLimit = options.enableMaxScoreLimit;
        activity->scoreMaximum = options.scoreMaximum;
        core->activity = activity;
        core->bestOfNMetagameConfig = config;
        core->sessionController = sessions;
        core->detectionManager = detection;
        if (options.withAudio) {
            engine::GameObject& audioObject = scene.CreateGameObject("Audio");
            audio = &audioObject.AddComponent<Rhythm::AudioSourceManager>();
            audio->backgroundAudio = &scene.CreateGameObject("Background", &audioObject).AddComponent<engine::AudioSource>();
            audio->soundEffect = &scene.CreateGameObject("Effects", &audioObject).AddComponent<engine::AudioSource>();
            core->audioSourceManager = audio;
        }
        if (options.withMetricsTracker) {
            metrics = &scene.CreateGameObject("Metrics").AddComponent<MetricsTracker>();
            core->metricsTracker = metrics;
        }
        if (options.withStateChannel) stateChannel = std::make_shared<GameStateChannel>();
        if (options.withEventChannel) eventChannel = std::make_shared<RBGameEventChannel>();
        core->gameStateChannel = stateChannel;
        core->gameEventChannel = eventChannel;
        // Called last, with the core's fields filled, so extra can also replace what was set
        // above. The rig has not subscribed yet, so states published from in here don't get into
        // seen.
        if (options.extra) options.extra(scene, *core);
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
};

}  // namespace Fizzmoor::Common::testing
