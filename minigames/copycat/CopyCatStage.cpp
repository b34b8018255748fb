/*
 * Runs pose-matching rounds for two players, from hint to verdict, driven by the events of an
 * animator state machine. That machine stays disabled until the game state becomes Playing; from
 * then on HandleLifecycleStateChanged moves the round along. The front of orderedPoses is the
 * current round: it supplies the hint, stays queued during the turn and is removed when the turn
 * ends. Poses gathered while isCapturing is true are judged into the lastRound fields, which the
 * polaroids and the point award read later. Photo, polaroids and point run as tasks launched with
 * Forget, so the event handler does not wait for them.
 */
#include "minigames/copycat/CopyCatStage.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/kit/AudioSourceManager.h"
#include "buildingblocks/posecompare/PoseComparison.h"
#include "buildingblocks/posecompare/PoseVisualizer.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "gameruntime/core/PartyGameCore.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/copycat/CameraBehaviour.h"
#include "minigames/copycat/CopyCatStageLifecycleManager.h"
#include "minigames/copycat/PhotoCapturedEffect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Fizzmoor::CopyCat {

using Fizzmoor::Common::CoachPoseConfig;
using Fizzmoor::Common::CopyCatRoundConfig;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PoseComparison;
using Fizzmoor::Common::SceneCapturer;

namespace {

void ShowObject(const engine::Ref<Fizzmoor::Common::PoseVisualizer>& visualizer, bool shown) {
    if (Fizzmoor::Common::PoseVisualizer* drawing = visualizer.get()) drawing->gameObject().SetActive(shown);
}

}  // namespace

// Null when either the manager or its animator is absent, so callers test the result before each
// use.
engine::Animator* CopyCatStage::StateMachine() const {
    CopyCatStageLifecycleManager* manager = gameLifecycleStateListener.get();
    return manager ? manager->animator.get() : nullptr;
}

void CopyCatStage::OnStarted() {
    // The fallback keeps the check at VerdictEnd working on the config's default values when none
    // was assigned.
    if (!config) config = std::make_shared<CopyCatGameConfig>();
    if (!gameCore) {
        engine::LogError(fmt::format("CopyCatStage: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The core that issued the handle is remembered apart from the public gameCore, so OnDestroyed
    // unsubscribes from the same one even if gameCore is reassigned.
    poseSource_ = gameCore;
    // The handler holds a Ref rather than a raw pointer and looks the stage up on each call; empty
    // detections are dropped here, which lets PoseCaptured take a reference.
    poseHandle_ = gameCore->didCapturePose.Add(
        [self = engine::Ref<CopyCatStage>(this)](std::shared_ptr<Lumo::PoseDetection> detection) {
            CopyCatStage* stage = self.get();
            if (stage && detection) stage->PoseCaptured(*detection);
        });
    if (CopyCatStageLifecycleManager* manager = gameLifecycleStateListener.get()) {
        // Keeps the round flow still until ObserveGameState enables it; otherwise hints and turns
        // could start before the game is playing.
        if (engine::Animator* animator = manager->animator.get()) animator->SetEnabled(false);
        manager->animationStateChanged = [self = engine::Ref<CopyCatStage>(this)](engine::Animator* animator,
                                                                                  StageLifecycleState state) {
            if (CopyCatStage* stage = self.get()) stage->HandleLifecycleStateChanged(animator, state);
        };
    } else {
        engine::LogError("CopyCatStage: no lifecycle state machine; the rounds cannot run");
    }
    // This lambda captures a raw this, so it depends on AddTo ending the subscription when the
    // stage is destroyed.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
    // At most the first two containers are touched, and the min with the vector's size covers
    // shorter lists. The flag is applied both ways, so containers left active in the scene are
    // switched off when debugging is off.
    for (size_t i = 0; i < std::min<size_t>(2, debugContainers.size()); ++i) {
        if (engine::GameObject* container = debugContainers[i].get()) container->SetActive(showDebugComponents);
    }
}

void CopyCatStage::OnDestroyed() {
    // A handle of 0 means nothing was subscribed, as when OnStarted returned early for lack of a
    // core.
    if (poseSource_ && poseHandle_ != 0) poseSource_->didCapturePose.Remove(poseHandle_);
    poseHandle_ = 0;
}

void CopyCatStage::ObserveGameState(int value) {
    // Only the first change to Playing starts the stage; a later return to Playing, for instance
    // after another state, does not restart the rounds.
    if (static_cast<GameState>(value) != GameState::Playing || started_ || ended_) return;
    started_ = true;
    nextGameSpeed = 1.0f;
    nextBgmSpeed = 1.0f;
    if (engine::FeedbackPlayer* flash = cameraFlashFeedback.get()) flash->gameObject().SetActive(true);
    // Has to run before the check below, because it is what fills orderedPoses from the levels.
    SetupHintsForNextRound();
    if (orderedPoses.empty()) {
        engine::LogError("CopyCatStage: the levels hold no round; the stage does not start");
        return;
    }
    if (engine::Animator* animator = StateMachine()) {
        animator->SetEnabled(true);
        animator->Play(kHintState);
    }
}

void CopyCatStage::GenerateOrderedPoses() { orderedPoses = Fizzmoor::Common::Level::GenerateOrderedPoses(levels); }

void CopyCatStage::SetupHintsForNextRound() {
    // An empty queue is refilled from the levels, which makes the rounds repeat when the game does
    // not end on exhaustion. The front is only looked at here, since the turn and the judging
    // still need it.
    if (orderedPoses.empty()) GenerateOrderedPoses();
    if (orderedPoses.empty()) return;
    if (engine::SpriteRenderer* hint = hintRenderer.get()) hint->sprite = orderedPoses.front()->spriteHint;
}

void CopyCatStage::HandleLifecycleStateChanged(engine::Animator*, StageLifecycleState state) {
    if (ended_) return;
    switch (state) {
        case StageLifecycleState::AwaitBegin: SetupHintsForNextRound(); break;
        case StageLifecycleState::YourTurnBegin:
            // StartNextRound comes first because it hides all pose drawings and clears old poses;
            // after StartYourTurn it would hide the coach pose just shown.
            StartNextRound();
            StartYourTurn();
            break;
        case StageLifecycleState::YourTurnEnd: {
            if (engine::FeedbackPlayer* flash = cameraFlashFeedback.get()) flash->PlayFeedbacks();
            if (CameraBehaviour* camera = cameraBehaviour.get()) camera->Hide();
            // The photo is requested before the judging below, but its outcome is handled in a
            // separate task; a failed photo leaves the scores of this turn in place.
            SaveThumbnailToTempStorage().Forget("CopyCatStage: the round's photo");
            if (orderedPoses.empty()) {
                engine::LogError("CopyCatStage: a turn ended with no round queued");
                // JudgePlayerPose normally closes the capture window; with no round to judge it
                // has to be closed here.
                isCapturing = false;
                break;
            }
            // The copied shared pointer keeps the round's config alive after pop_front removes the
            // queue's own reference.
            std::shared_ptr<const CopyCatRoundConfig> current = orderedPoses.front();
            orderedPoses.pop_front();
            EndPlayerTurns(*current);
            break;
        }
        case StageLifecycleState::VerdictShow:
            DelaySignalRawThumbnailCapture(kRawThumbnailDelay).Forget("CopyCatStage: the round's thumbnail");
            break;
        case StageLifecycleState::VerdictEnd:
            for (const engine::Ref<engine::GameObject>& polaroid : spawnedThumbnailDisplays) {
                if (engine::GameObject* object = polaroid.get()) engine::Destroy(object);
            }
            spawnedThumbnailDisplays.clear();
            // The queue was shortened at YourTurnEnd, so with three rounds it is empty at the
            // third VerdictEnd. This test must come before the next SetupHintsForNextRound, which
            // would refill the queue and hide that the rounds had run out.
            if (orderedPoses.empty() && config && config->endGameWhenPosesExhausted && gameCore) {
                gameCore->state = GameState::Ending;
            }
            break;
        case StageLifecycleState::AwaitEnd:
        case StageLifecycleState::HintBegin:
        case StageLifecycleState::HintEnd: break;
    }
}

void CopyCatStage::StartNextRound() {
    // Speeds are applied at the start of a turn, so a change to the next values made mid-round
    // waits until the following turn.
    SetGameSpeed(nextGameSpeed, nextBgmSpeed);
    // Without this reset, a player who is not seen during the new turn would be judged on the pose
    // of the previous round instead of scoring 0.
    lastDetectedPoses = {};
    ShowObject(coachPoseVisualizer, false);
    for (int p = 0; p < numberOfPlayers; ++p) {
        ShowObject(playerPoseVisualizers[static_cast<size_t>(p)], false);
        ShowObject(matchingPoseVisualizers[static_cast<size_t>(p)], false);
    }
}

void CopyCatStage::StartYourTurn() {
    isCapturing = true;
    // Draws only the first coach pose of the round, although JudgePlayerPose compares the player
    // with all of them.
    if (showDebugComponents && !orderedPoses.empty() && !orderedPoses.front()->poseConfigs.empty()) {
        if (Fizzmoor::Common::PoseVisualizer* coach = coachPoseVisualizer.get()) {
            const CoachPoseConfig& pose = orderedPoses.front()->poseConfigs.front();
            coach->gameObject().SetActive(true);
            coach->SetPose(pose.weights, pose.matchingNodePositions);
        }
    }
    if (CameraBehaviour* camera = cameraBehaviour.get()) camera->ShowAndPlayCountdown();
}

// Keeps the latest pose of each player while the window is open. A detection that lacks a player
// leaves that player's earlier pose in place, so someone lost from view just before the end is
// judged on the last pose seen in this turn.
void CopyCatStage::PoseCaptured(const Lumo::PoseDetection& poseDetection) {
    if (!isCapturing) return;
    for (int p = 0; p < numberOfPlayers; ++p) {
        std::shared_ptr<Lumo::PlayerPose> player = poseDetection.GetPlayerPose(p);
        if (player && player->pose) lastDetectedPoses[static_cast<size_t>(p)] = player->pose;
    }
}

void CopyCatStage::EndPlayerTurns(const CopyCatRoundConfig& currentConfig) {
    const int first = JudgePlayerPose(0, currentConfig);
    const int second = JudgePlayerPose(1, currentConfig);
    lastRoundPlayer1Score = first;
    lastRoundPlayer2Score = second;
    // Scores of 80 and 75 give index 0, 60 and 72 give 1, and 64 and 64 give kTie. Two players
    // without any pose also tie, at 0 each; a tie awards no point but marks both polaroids as
    // winners.
    lastRoundWinnerIndex = first > second ? 0 : second > first ? 1 : kTie;
    engine::LogInfo(fmt::format("CopyCatStage: round judged {} - {}", first, second));
}

int CopyCatStage::RoundOverallScore(double overallScore) {
    const float narrowed = static_cast<float>(overallScore);
    // Tested before the cast, since converting NaN or infinity to int is undefined. For finite
    // input, 72.5 becomes 72, 73.5 becomes 74, -3 becomes 0 and 104.2 becomes 100.
    if (!std::isfinite(narrowed)) return 0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::clamp(static_cast<int>(std::nearbyint(narrowed)), 0, 100);
}

// Scores one player as the best match among the round's coach poses, so coach results of 64.8 and
// 91.2 give 91. A player index out of range, a player without a pose and a round without coach
// poses all give 0.
int CopyCatStage::JudgePlayerPose(int playerIndex, const CopyCatRoundConfig& currentConfig) {
    // The first call, for player 0, already closes the window, so no detection can replace player
    // 1's pose between the two judgements.
    isCapturing = false;
    if (playerIndex < 0 || playerIndex >= numberOfPlayers) return 0;
    const std::shared_ptr<Lumo::Pose> pose = lastDetectedPoses[static_cast<size_t>(playerIndex)];
    if (!pose || currentConfig.poseConfigs.empty()) return 0;
    int best = 0;
    for (const CoachPoseConfig& coach : currentConfig.poseConfigs) {
        // Each coach pose carries its own weights, hence a new comparison per pass instead of one
        // that is reused.
        PoseComparison comparison(std::vector<float>(coach.weights.begin(), coach.weights.end()));
        comparison.RegisterTarget(coach.matchingNodePositions).SetCandidate(*pose);
        const double overall = comparison.overallScore();
        best = std::max(best, RoundOverallScore(overall));
        // The rest of the loop only feeds the debug display. Each pass overwrites it, so with
        // several coach poses it ends up showing the last one compared, while the returned score
        // is the best.
        if (!showDebugComponents) continue;
        const std::vector<double> similarities = comparison.componentSimilarities();
        const auto& labels = scoreBreakdownTextBoxes[static_cast<size_t>(playerIndex)].scoreBreakdownTextBoxes;
        // Bounded by the shorter of the two lists, so there may be fewer labels than components or
        // the reverse.
        for (size_t i = 0; i < similarities.size() && i < labels.size(); ++i) {
            if (engine::ui::Text* label = labels[i].get()) label->SetText(fmt::format("{:.4f}", similarities[i]));
        }
        if (engine::ui::Text* label = comparisonTextBoxes[static_cast<size_t>(playerIndex)].get()) {
            label->SetText(fmt::format("{:.5f}", overall));
        }
        // Zero-initialised, so a node missing from the pose is passed on with confidence 0 at the
        // origin.
        std::array<float, 18> confidences{};
        std::array<glm::vec2, 18> positions{};
        for (size_t i = 0; i < 18; ++i) {
            if (const Lumo::PoseNode* node = pose->nodes[i].get()) {
                confidences[i] = node->confidence;
                positions[i] = node->ToVector2();
            }
        }
        if (auto* drawing = playerPoseVisualizers[static_cast<size_t>(playerIndex)].get()) {
            drawing->gameObject().SetActive(true);
            drawing->SetPose(confidences, positions);
        }
        if (auto* drawing = matchingPoseVisualizers[static_cast<size_t>(playerIndex)].get()) {
            drawing->gameObject().SetActive(true);
            // Combines the player's own confidences with the node positions computed by the
            // comparison, so both drawings use the same confidence per node.
            drawing->SetPose(confidences, comparison.matchingNodePositions());
        }
    }
    return best;
}

void CopyCatStage::SetGameSpeed(float gameSpeed, float bgmSpeed) {
    if (engine::Animator* animator = StateMachine()) animator->SetSpeed(gameSpeed);
    if (gameCore && gameCore->audioSourceManager) {
        if (engine::AudioSource* music = gameCore->audioSourceManager->backgroundAudio.get()) music->SetPitch(bgmSpeed);
    }
}

Fizzmoor::Common::ThumbnailCapturer* CopyCatStage::thumbnailCapturer() const {
    return gameCore ? gameCore->thumbnailCapturer.get() : nullptr;
}

engine::Task<void> CopyCatStage::SaveThumbnailToTempStorage() {
    engine::CancellationToken token = destroyCancellationToken();
    numberOfPolaroidCaptures += 1;
    std::shared_ptr<engine::Texture> photo;
    try {
        photo = co_await ThumbnailCapture(SceneCapturer::Size::P720);
    } catch (const engine::OperationCanceledException&) {
        // Cancellation is passed on rather than logged as a failed photo; this handler must stay
        // ahead of the std::exception one to keep the two apart.
        throw;
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("CopyCatStage: the photo of round {} failed, the round shows no verdict: {}",
                                     numberOfPolaroidCaptures, error.what()));
        co_return;
    }
    // The stage may have been destroyed or ended while the photo was being taken. The local token
    // is tested first, so ended_ is not read once destruction has cancelled it.
    if (token.IsCancellationRequested() || ended_) co_return;
    co_await ShowVerdictWithPolaroidCapturedEffect(std::move(photo));
}

engine::Task<std::shared_ptr<engine::Texture>> CopyCatStage::ThumbnailCapture(SceneCapturer::Size size) {
    engine::Camera* main = engine::Camera::main();
    if (!main) throw std::runtime_error("CopyCatStage: the scene has no main camera");
    // The camera picture is drawn by its own camera; the photo shows it under the play area.
    std::vector<engine::Camera*> cameras;
    if (gameCore && gameCore->videoInputCanvas) {
        if (engine::GameObject* videoCameraObject = gameCore->videoInputCanvas->worldCamera()) {
            engine::Camera* video = videoCameraObject->GetComponent<engine::Camera>();
            if (video && video != main) cameras.push_back(video);
        }
    }
    // A temporary copy of the main camera takes the photo, so a layer can be hidden for it without
    // changing what the main camera draws.
    engine::GameObject& copyObject = gameObject().scene()->CreateGameObject("PhotoCamera");
    engine::Ref<engine::GameObject> copyRef(&copyObject);
    copyObject.transform().SetPosition(main->transform().position());
    copyObject.transform().SetRotation(main->transform().rotation());
    auto& copy = copyObject.AddComponent<engine::Camera>();
    copy.orthographic = main->orthographic;
    copy.orthographicSize = main->orthographicSize;
    copy.fieldOfView = main->fieldOfView;
    copy.nearClipPlane = main->nearClipPlane;
    copy.farClipPlane = main->farClipPlane;
    copy.cullingMask = main->cullingMask;
    copy.depth = main->depth;
    // With the video camera drawn first, the copy may clear depth only; clearing colour as well
    // would wipe out the video picture beneath the play area.
    copy.clearFlags = cameras.empty() ? main->clearFlags : engine::CameraClearFlags::Depth;
    copy.backgroundColor = main->backgroundColor;
    copy.rect = main->rect;
    copy.HideLayer(Fizzmoor::Common::ThumbnailCapturer::kExcludedLayer);
    // The copy has no audio listener and draws only when captured.
    copy.SetEnabled(false);
    // The order matters: the video camera, if there is one, is already in the list, and the copy
    // goes on top.
    cameras.push_back(&copy);
    std::shared_ptr<engine::Texture> picture;
    try {
        picture = co_await SceneCapturer::CaptureAsync(cameras, size, Fizzmoor::Common::AspectRatioUtils::AspectRatio::SixteenToNine,
                                                       Fizzmoor::Common::ImageUtils::OutputType::Jpeg);
    } catch (...) {
        // The temporary object has to go on failure as well as success. It is looked up through
        // the Ref because it may have disappeared with its scene during the wait.
        if (engine::GameObject* object = copyRef.get()) engine::Destroy(object);
        throw;
    }
    if (engine::GameObject* object = copyRef.get()) engine::Destroy(object);
    thumbnailImageTexture = picture;
    co_return picture;
}

// Cuts one half out of the photo row by row, at four bytes per pixel. In a 1280-pixel-wide photo,
// row 2 of player 1 starts at byte (2 * 1280 + 640) * 4 = 12800 and is copied as 2560 bytes to
// offset 5120. An odd width loses its last column: 1281 gives two halves of 640. The player index
// must be 0 or 1, or the copy would leave the row.
std::shared_ptr<engine::Texture> CopyCatStage::PhotoHalf(const engine::Texture& photo, int playerIndex) {
    const int width = photo.width() / 2;
    const int height = photo.height();
    auto half = std::make_shared<engine::Texture>(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const std::vector<uint8_t>& source = photo.pixels();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(photo.width()) +
                             static_cast<size_t>(width) * static_cast<size_t>(playerIndex)) * 4;
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
    }
    half->SetPixels(pixels);
    half->SetName(fmt::format("polaroid {}", playerIndex + 1));
    return half;
}

engine::Task<void> CopyCatStage::ShowVerdictWithPolaroidCapturedEffect(std::shared_ptr<engine::Texture> thumbnailTexture) {
    // An empty photo skips just the polaroids; the point and the verdict trigger below still
    // follow.
    if (thumbnailTexture) {
        for (int p = 0; p < numberOfPlayers; ++p) {
            MakePolaroidCapturedEffect(PhotoHalf(*thumbnailTexture, p), p, p == 0 ? 0.0 : kSecondPolaroidDelay)
                .Forget("CopyCatStage: a polaroid");
        }
    }
    // Excludes kTie, so a drawn round raises no score event.
    if (lastRoundWinnerIndex == 0 || lastRoundWinnerIndex == 1) {
        ScheduleScoreUpdate(lastRoundWinnerIndex, kSecondPolaroidDelay).Forget("CopyCatStage: the round's point");
    }
    if (engine::Animator* animator = StateMachine()) animator->SetTrigger(kShowVerdictTrigger);
    co_return;
}

engine::Task<void> CopyCatStage::MakePolaroidCapturedEffect(std::shared_ptr<engine::Texture> picture, int playerIndex,
                                                            double timeDelay) {
    engine::CancellationToken token = destroyCancellationToken();
    if (timeDelay > 0.0) co_await engine::Delay(timeDelay, token);
    if (!photoCapturedEffect) {
        engine::LogError("CopyCatStage: no polaroid template; the photo is not shown");
        co_return;
    }
    engine::GameObject& object = engine::Instantiate(*photoCapturedEffect, *gameObject().scene(), glm::vec3(0.0f));
    PhotoCapturedEffect* effect = object.GetComponentInChildren<PhotoCapturedEffect>(true);
    if (!effect) {
        engine::LogError("CopyCatStage: the polaroid template has no PhotoCapturedEffect");
        engine::Destroy(&object);
        co_return;
    }
    PhotoCapturedEffectConfig polaroid;
    polaroid.imageTexture = std::move(picture);
    polaroid.playerIndex = playerIndex;
    // Scores and winner are read after the delay rather than passed in, so EndPlayerTurns must
    // have stored this round's results by then and the next round must not yet have replaced them.
    polaroid.score = playerIndex == 0 ? lastRoundPlayer1Score : lastRoundPlayer2Score;
    polaroid.isWinner = playerIndex == lastRoundWinnerIndex || lastRoundWinnerIndex == kTie;
    polaroid.camera = gameCore ? gameCore->mCamera.get() : nullptr;
    effect->SetConfig(polaroid);
    // Registered so that VerdictEnd can destroy it; a polaroid missing from this list would stay
    // on screen into the next round.
    spawnedThumbnailDisplays.emplace_back(&object);
}

engine::Task<void> CopyCatStage::ScheduleScoreUpdate(int winnerPlayerIndex, double timeDelay) {
    // The extra second is added to the caller's delay: 0.4 + 1.0 gives 1.4 s.
    co_await engine::Delay(timeDelay + 1.0, destroyCancellationToken());
    if (playerScoreUpdated.HasHandlers()) playerScoreUpdated.Invoke(winnerPlayerIndex, 1);
}

engine::Task<void> CopyCatStage::DelaySignalRawThumbnailCapture(double delayTime) {
    co_await engine::Delay(delayTime, destroyCancellationToken());
    // The capturer is looked up after the wait, so the request goes to whatever the core holds
    // then, or nowhere if there is none.
    if (Fizzmoor::Common::ThumbnailCapturer* capturer = thumbnailCapturer()) {
        capturer->doRawThumbnailCaptureWithSize.Publish(SceneCapturer::Size::P720);
    }
}

void CopyCatStage::EndGame() {
    // Set before Play, so an AwaitBegin event raised by entering the state is ignored instead of
    // preparing another hint. A photo still in progress then shows no verdict, while a point
    // already scheduled is still delivered.
    ended_ = true;
    isCapturing = false;
    if (engine::Animator* animator = StateMachine()) {
        animator->Play(kAwaitState);
        animator->SetSpeed(0.0f);
    }
}

}  // namespace Fizzmoor::CopyCat
