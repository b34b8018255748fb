#pragma once

#include "buildingblocks/posecompare/Level.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "media/capture/SceneCapturer.h"
#include "minigames/copycat/CopyCatGameConfig.h"
#include "minigames/copycat/DebugLabels.h"
#include "minigames/copycat/StageLifecycleState.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class FeedbackPlayer;
class GameObject;
class SpriteRenderer;
class Texture;
namespace ui {
class Text;
}
}  // namespace engine

namespace Lumo {
class Pose;
struct PoseDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {
class PartyGameCore;
class PoseVisualizer;
class ThumbnailCapturer;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::CopyCat {

class CameraBehaviour;
class CopyCatStageLifecycleManager;

// The pose-copy stage: the round queue, the capture window, the judging and the verdict. Its
// round-flow state machine ("Hint", the turn, the verdict entered by "ShowVerdict", "Await")
// reports its events through the lifecycle manager. At each turn's end both players' last poses
// are judged against the round's coach poses, the scene is photographed and cut into one polaroid
// per player, and the round's winner gets a point 1.4 s after the photo. Main thread.
class CopyCatStage : public engine::Component {
public:
    static constexpr int numberOfPlayers = 2;
    static constexpr const char* kShowVerdictTrigger = "ShowVerdict";
    static constexpr const char* kHintState = "Hint";
    static constexpr const char* kAwaitState = "Await";
    static constexpr double kSecondPolaroidDelay = 0.4;
    static constexpr double kRawThumbnailDelay = 1.3;
    static constexpr int kTie = 2;

    // (player index, delta): a round winner's point is due.
    engine::Event<int, int> playerScoreUpdated;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    std::vector<Fizzmoor::Common::Level> levels;
    engine::Ref<CopyCatStageLifecycleManager> gameLifecycleStateListener;
    engine::Ref<engine::SpriteRenderer> hintRenderer;
    engine::Ref<engine::FeedbackPlayer> cameraFlashFeedback;
    // The polaroid; objects with a PhotoCapturedEffect.
    std::optional<engine::Prefab> photoCapturedEffect;
    engine::Ref<CameraBehaviour> cameraBehaviour;
    std::shared_ptr<const CopyCatGameConfig> config;
    bool showDebugComponents = false;
    std::vector<engine::Ref<engine::GameObject>> debugContainers;
    std::array<DebugLabels, 2> scoreBreakdownTextBoxes;
    std::array<engine::Ref<engine::ui::Text>, 2> comparisonTextBoxes;
    engine::Ref<Fizzmoor::Common::PoseVisualizer> coachPoseVisualizer;
    std::array<engine::Ref<Fizzmoor::Common::PoseVisualizer>, 2> playerPoseVisualizers;
    std::array<engine::Ref<Fizzmoor::Common::PoseVisualizer>, 2> matchingPoseVisualizers;

    std::deque<std::shared_ptr<const Fizzmoor::Common::CopyCatRoundConfig>> orderedPoses;
    bool isCapturing = false;
    std::array<std::shared_ptr<Lumo::Pose>, 2> lastDetectedPoses;
    float nextGameSpeed = 1.0f;
    float nextBgmSpeed = 1.0f;
    int lastRoundWinnerIndex = kTie;
    int lastRoundPlayer1Score = 0;
    int lastRoundPlayer2Score = 0;
    std::vector<engine::Ref<engine::GameObject>> spawnedThumbnailDisplays;
    std::shared_ptr<engine::Texture> thumbnailImageTexture;
    int numberOfPolaroidCaptures = 0;

    void OnStarted() override;
    void OnDestroyed() override;

    void HandleLifecycleStateChanged(engine::Animator* stateMachine, StageLifecycleState state);
    void GenerateOrderedPoses();
    void SetupHintsForNextRound();
    void StartNextRound();
    void StartYourTurn();
    void EndPlayerTurns(const Fizzmoor::Common::CopyCatRoundConfig& currentConfig);
    int JudgePlayerPose(int playerIndex, const Fizzmoor::Common::CopyCatRoundConfig& currentConfig);
    void PoseCaptured(const Lumo::PoseDetection& poseDetection);
    void SetGameSpeed(float gameSpeed, float bgmSpeed);
    // Photo, then verdict; a failed photo logs its error and the round shows no verdict.
    engine::Task<void> SaveThumbnailToTempStorage();
    engine::Task<std::shared_ptr<engine::Texture>> ThumbnailCapture(Fizzmoor::Common::SceneCapturer::Size size);
    engine::Task<void> ShowVerdictWithPolaroidCapturedEffect(std::shared_ptr<engine::Texture> thumbnailTexture);
    engine::Task<void> MakePolaroidCapturedEffect(std::shared_ptr<engine::Texture> picture, int playerIndex,
                                                  double timeDelay);
    engine::Task<void> ScheduleScoreUpdate(int winnerPlayerIndex, double timeDelay);
    engine::Task<void> DelaySignalRawThumbnailCapture(double delayTime);
    Fizzmoor::Common::ThumbnailCapturer* thumbnailCapturer() const;
    // Freezes the state machine on "Await"; no lifecycle event runs afterwards.
    void EndGame();

    // The overall score of a comparison as a round score: narrowed to single precision and
    // rounded to the nearest whole number, halves to even, never below 0.
    static int RoundOverallScore(double overallScore);
    // Player `playerIndex`'s half (640 x 720 of a 1280 x 720 photo: player 0 the left half).
    static std::shared_ptr<engine::Texture> PhotoHalf(const engine::Texture& photo, int playerIndex);

private:
    engine::Animator* StateMachine() const;
    void ObserveGameState(int state);
    bool started_ = false;
    bool ended_ = false;
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
};

}  // namespace Fizzmoor::CopyCat
