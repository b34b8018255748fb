/*
 * Turns motion results and head poses into chopper flight and scores. Detector callbacks just
 * store the latest result for a player with its arrival time, and the physics step reads that
 * store, so the pace of lift does not follow the pace of results. An active step runs lift, then
 * steering, then scoring, so the scores use the positions found at that moment. The config, game
 * core, choppers and detectors have to be set before OnStarted, which sets the gravity and makes
 * the subscriptions.
 */
#include "minigames/chopperrace/ChopperRaceGameRule.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "foundation/util/GameState.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/chopperrace/ChopperBehavior.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::ChopperRace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::GameStateExtensions;
using Key = Fizzmoor::Common::CustomLabel::Key;

namespace {
constexpr float kDegrees = 57.29577951308232f;

// Degrees in (-180, 180].
float Wrap(float degrees) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350
    // becomes -10, -190 becomes 170 and -180 becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
}  // namespace

ChopperRaceGameRule::ChopperRaceGameRule() {
    scores[0] = std::make_shared<Common::PointsScore>(0, false);
    scores[1] = std::make_shared<Common::PointsScore>(1, false);
}

int ChopperRaceGameRule::Players() const {
    const int wanted = config ? config->numberOfPlayers : 2;
    // The score and motion arrays have two slots, so a larger configured number must not reach the
    // loops.
    return std::clamp(wanted, 0, 2);
}

bool ChopperRaceGameRule::IsActive() const {
    return gameCore && GameStateExtensions::IsConsideredActive(gameCore->state.Value());
}

// Starts the first lift tick at creation instead of at clock zero.
void ChopperRaceGameRule::OnCreated() { lastEnergyUpdateTime = engine::Time::time(); }

void ChopperRaceGameRule::OnStarted() {
    if (!config) {
        engine::LogError("ChopperRaceGameRule: no config; the choppers do not fly");
        return;
    }
    for (engine::Ref<ChopperBehavior>& chopper : choppers) {
        if (chopper && chopper->body) chopper->body->SetGravityScale(config->gravity);
    }
    if (!choppers.empty() && choppers[0]) {
        if (auto* collider = choppers[0]->GetComponent<engine::Collider2D>()) chopperHeight = collider->bounds().size().y;
    }
    InitScoreController();
    if (gameCore) {
        // The callback holds a plain this pointer, so the subscription is tied to this component's
        // destroy token.
        gameCore->state.Subscribe([this](const GameState& state) {
            if (state == GameState::Playing) InitChopperAudio();
        }).AddTo(destroyCancellationToken());
    } else {
        engine::LogError("ChopperRaceGameRule: no game core; motion is never taken");
    }
    for (size_t i = 0; i < crazyMotionDetectors.size(); ++i) {
        if (!crazyMotionDetectors[i]) continue;
        // The detector's place in the list is taken as the player number, so both lists must be in
        // player order.
        const int player = static_cast<int>(i);
        crazyMotionDetectors[i]->captureDetection.Subscribe([this, player](const Lumo::CrazyMotionDetection& detection) {
            HandleCrazyMotionDetected(player, detection);
        }).AddTo(destroyCancellationToken());
    }
}

void ChopperRaceGameRule::InitScoreController() {
    if (!sessionController) return;
    for (int i = 0; i < Players(); ++i) {
        if (auto* controller = sessionController->GetScoreController(i)) controller->UpdateScore(scores[size_t(i)]);
    }
}

void ChopperRaceGameRule::InitChopperAudio() {
    if (!config) return;
    for (engine::Ref<ChopperBehavior>& chopper : choppers) {
        if (!chopper || !chopper->audioSource) continue;
        chopper->audioSource->SetClip(config->flySfx);
        chopper->audioSource->SetLoop(true);
        if (config->flySfx) chopper->audioSource->Play();
    }
}

void ChopperRaceGameRule::HandleCrazyMotionDetected(int playerIndex, const Lumo::CrazyMotionDetection& detection) {
    // Motion outside the active states is dropped here, not kept for later.
    if (!IsActive()) return;
    UpdateLatestHipCrazyMotion(playerIndex, detection);
}

void ChopperRaceGameRule::UpdateLatestHipCrazyMotion(int playerIndex, const Lumo::CrazyMotionDetection& detection) {
    if (playerIndex < 0 || playerIndex > 1) return;
    // Replaces the earlier result instead of adding to it. The stamp uses the same clock that
    // OnPhysicsStep compares against.
    mostRecentCrazyMotionDetection[size_t(playerIndex)] = TimedDetection{detection, engine::Time::time()};
}

void ChopperRaceGameRule::OnPhysicsStep() {
    if (!config || !IsActive()) return;
    const double now = engine::Time::time();
    const int players = std::min<int>(Players(), static_cast<int>(choppers.size()));
    if (now - lastEnergyUpdateTime >= config->attributeVelocityTick) {
        for (int i = 0; i < players; ++i) {
            const auto& latest = mostRecentCrazyMotionDetection[size_t(i)];
            // A used result stays in its slot; this age limit is what stops it from lifting again
            // when no new one arrives.
            if (!latest || !choppers[size_t(i)] || now - latest->time > config->attributeVelocityTick) continue;
            Fly(*choppers[size_t(i)], latest->detection);
        }
        // Restarts from now, so time beyond the tick is not carried over: with steps of 0.04 s and
        // a tick of 0.1 s, lifts come at 0.12 and 0.24.
        lastEnergyUpdateTime = now;
    }
    if (config->enableHeadTilt) {
        for (int i = 0; i < players && i < static_cast<int>(poseFollowers.size()); ++i) {
            if (poseFollowers[size_t(i)] && choppers[size_t(i)]) UpdateTiltFromPoseFollower(*poseFollowers[size_t(i)], *choppers[size_t(i)], i);
        }
    }
    UpdateScores();
}

void ChopperRaceGameRule::Fly(ChopperBehavior& chopper, const std::optional<Lumo::CrazyMotionDetection>& detection) {
    if (!detection || !config) return;
    const float avgEnergy = detection->avgEnergy;
    // Weak or non-finite energy gives no lift and also leaves the engine pitch as it was.
    if (!std::isfinite(avgEnergy) || avgEnergy <= 0.5f) return;
    // With the default config, energy 0.6 gives 0.03, and from energy 1.0 upwards the cap of 0.05
    // holds.
    const float m = std::min(config->maximumImpulseForce, avgEnergy * config->crazyMotionEnergyMultiplier);
    if (chopper.body && chopper.body->velocity().y < config->maximumVelocityY) {
        glm::vec2 direction{0.0f, 1.0f};
        if (config->enableHeadTilt) {
            const float angle = chopper.body->rotation() / kDegrees;
            const glm::vec2 up{-std::sin(angle), std::cos(angle)};
            // The sum is not normalised, so tilt steering also adds lift: upright gives (0, 1.2),
            // and a lean of 30 degrees gives about (-0.1, 1.17).
            direction += up * config->directionContribution;
        }
        chopper.ApplyForce(m * direction);
    }
    // Energy 5 plays at normal pitch; below 2.5 the pitch stays at 0.5 and above 15 at 3.
    if (chopper.audioSource) chopper.audioSource->SetPitch(std::max(std::min(avgEnergy / 5.0f, 3.0f), 0.5f));
}

float ChopperRaceGameRule::ComputeHeadTiltAngle(glm::vec2 nose, glm::vec2 chest) const {
    if (!config) return 0.0f;
    const glm::vec2 v = nose - chest;
    const float length = glm::length(v);
    float a = 0.0f;
    // Angle between the chest-to-nose line and straight up, without a side. The clamp matters
    // because rounding could push the ratio just past 1, where acos gives NaN. Points that
    // coincide count as upright.
    if (length > 1e-5f) a = std::acos(std::clamp(v.y / length, -1.0f, 1.0f)) * kDegrees;
    const float shaped = config->tiltHeadRotationCurve ? config->tiltHeadRotationCurve(a / 90.0f) : a / 90.0f;
    const float c = 90.0f * shaped;
    // Written as a negated test so that a NaN from the curve also means no turn.
    if (!(c > config->headTiltStartRotateAngle)) return 0.0f;
    const float s = nose.x <= chest.x ? 1.0f : -1.0f;
    // With the defaults and no curve, a head 30 degrees to the left gives (30 - 10) * 1 = 20, and
    // one at 45 degrees gives 35, capped to 25. Left is positive because a positive rotation leans
    // the chopper left.
    return s * std::min(config->maxHeadTiltRotationAngle, (c - config->headTiltStartRotateAngle) * config->headTiltRotateSpeed);
}

void ChopperRaceGameRule::UpdateTiltFromPoseFollower(Common::PoseFollower& follower, ChopperBehavior& chopper, int) {
    engine::GameObject* nose = follower.GetPoseNodeObject(Key::Nose);
    engine::GameObject* chest = follower.GetPoseNodeObject(Key::Chest);
    if (!nose || !chest || !chopper.body || !config) return;
    // A body point the camera does not see has no place this step.
    if (!nose->activeInHierarchy() || !chest->activeInHierarchy()) return;
    const glm::vec3 n = nose->transform().position();
    const glm::vec3 c = chest->transform().position();
    const float t = ComputeHeadTiltAngle({n.x, n.y}, {c.x, c.y});
    // The body's rotation may lie outside half a turn, so it is wrapped before the limit test: 350
    // counts as a lean of -10.
    const float lean = Wrap(chopper.body->rotation());
    if (std::fabs(lean) >= config->maxTiltAngle) {
        chopper.body->SetAngularVelocity(0.0f);
        // At the limit, only a turn back towards upright passes: with a lean of 31, a rate of 20
        // stops here and a rate of -20 goes on.
        const bool sameSide = (t <= 0.0f && lean <= 0.0f) || (t > 0.0f && lean > 0.0f);
        if (sameSide) return;
    }
    chopper.body->SetRotation(chopper.body->rotation() + t * config->rotationInputMultiplier * engine::Time::fixedDeltaTime());
}

int ChopperRaceGameRule::HeightScore(float h) {
    // Halfway up, at y 4.987, this is 3.313 / 6.626 * 100 = 50. Heights outside the course give 0
    // or 100.
    const float raw = std::clamp((h - kCourseBottom) / (kCourseTop - kCourseBottom) * 100.0f, 0.0f, 100.0f);
    return static_cast<int>(std::nearbyint(raw));
}

void ChopperRaceGameRule::UpdateScores() {
    const int players = std::min<int>(Players(), static_cast<int>(choppers.size()));
    for (int i = 0; i < players; ++i) {
        // Tested before anything is updated, so the step in which a chopper reaches the top still
        // scores both players and shows the celebration; the freeze begins with the next step.
        if (choppers[size_t(i)] && choppers[size_t(i)]->maxScore >= winningScore) return;
    }
    for (int i = 0; i < players; ++i) {
        ChopperBehavior* chopper = choppers[size_t(i)].get();
        if (!chopper) continue;
        const int score = HeightScore(chopper->transform().position().y);
        chopper->score = score;
        chopper->maxScore = std::min(winningScore, std::max(chopper->maxScore, score));
        scores[size_t(i)]->SetValue(score);
        if (sessionController) {
            if (auto* controller = sessionController->GetScoreController(i)) controller->UpdateScore(scores[size_t(i)]);
        }
        if (score >= 50 && !hasTakenSalientThumbnail) {
            if (gameCore && gameCore->thumbnailCapturer) {
                gameCore->thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
            }
            // Set even when there is no capturer, so the first score of 50 by either player uses
            // up the one attempt.
            hasTakenSalientThumbnail = true;
        }
        if (chopper->score >= winningScore && i < static_cast<int>(celebrationGOs.size()) && celebrationGOs[size_t(i)]) {
            celebrationGOs[size_t(i)]->SetActive(true);
        }
    }
}

void ChopperRaceGameRule::HandleTimesUp() { PrepareForEndOfGame().Forget("ChopperRaceGameRule.HandleTimesUp"); }

engine::Task<void> ChopperRaceGameRule::PrepareForEndOfGame() {
    // The state is not changed before this wait, so choppers can still improve their best heights
    // during it. The token ends the wait when the component is destroyed.
    co_await engine::Delay(kTimesUpDelay, destroyCancellationToken());
    SetGameEnding();
}

void ChopperRaceGameRule::SetGameEnding() {
    const int players = std::min<int>(Players(), static_cast<int>(choppers.size()));
    for (int i = 0; i < players; ++i) {
        if (!choppers[size_t(i)]) continue;
        // The best counts, not the last height: a chopper that reached 80 and sank to 30 ends with
        // 80.
        scores[size_t(i)]->SetValue(std::min(choppers[size_t(i)]->maxScore, winningScore));
        if (sessionController) {
            if (auto* controller = sessionController->GetScoreController(i)) controller->SetScore(scores[size_t(i)], false);
        }
    }
    if (!gameCore) return;
    const GameState state = gameCore->state.Value();
    // Keeps a game that has already ended from being set back to Ending.
    if (state != GameState::Ending && state != GameState::Ended) gameCore->state = GameState::Ending;
}

}  // namespace Fizzmoor::ChopperRace
