/*
 * Runs the egg game from the core's state changes: on Playing it hooks the bottom boundary, starts
 * both belts and begins a chain in which SetupSpawnBasket spawns a pair and invokes itself after a
 * fresh delay; on Ending it cancels that chain. Money comes from two callbacks, a basket's result
 * and an egg removed at the bottom, and both go through ChangeScore. OnStarted has to come first,
 * since it sets gameStartTime, from which the spawn pace and the projected end are computed.
 * Spawns and sounds that wait are coroutines tied to the component's destroy token.
 */
#include "minigames/ruvuvez/EggDropGameRule.h"

#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "foundation/config/PlatformUtils.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/ConveyorBelt.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::EggDrop {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;

EggDropGameRule::EggDropGameRule() : debugKeyEnabled(!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {
    // Invoke and CancelInvoke refer to the method by this string, so the name has to stay the same
    // in all three places.
    RegisterInvokable("SetupSpawnBasket", [this] { SetupSpawnBasket(); });
}

int EggDropGameRule::GameDuration() const {
    if (gameCore && gameCore->bestOfNMetagameConfig) return gameCore->bestOfNMetagameConfig->defaultGameDuration;
    return BestOfNMetagameConfig{}.defaultGameDuration;
}

void EggDropGameRule::OnStarted() {
    if (!config) config = std::make_shared<EggDropGameRuleConfig>();
    // Set before the subscription below, because a Playing callback computes spawn times from it.
    // It counts from this call, not from the start of play.
    gameStartTime = engine::Time::time();
    if (gameCore && gameCore->audioSourceManager) audioSource = gameCore->audioSourceManager->soundEffect;
    SetupScoreboard();
    if (!gameCore) {
        engine::LogError(fmt::format("EggDropGameRule: no game core on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The lambda holds a plain this, so the subscription is bound to the destroy token and ends
    // with the component.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void EggDropGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Playing:
            SetupEggDestructiveBoundary();
            SetupConveyorBelts();
            SetupSpawnBasket();
            break;
        case GameState::Ending: EndGame(); break;
        default: break;
    }
}

void EggDropGameRule::OnFrame() {
    if (!debugKeyEnabled || !engine::Input::KeyDown(engine::KeyCode::P)) return;
    // P stops the scheduled chain and drops one pair; SpawnBaskets schedules nothing itself, so no
    // automatic pair follows until SetupSpawnBasket runs again.
    CancelInvoke("SetupSpawnBasket");
    SpawnBaskets();
}

void EggDropGameRule::SetupScoreboard() {
    if (bazaarScoreControllerGO) {
        sessionController = bazaarScoreControllerGO->GetComponent<Fizzmoor::Common::BazaarPartyGameSessionController>();
    }
    if (!sessionController) {
        engine::LogError("EggDropGameRule: no session controller for the scoreboard");
        return;
    }
    if (auto* left = sessionController->GetScoreController(0)) left->SetScore(player1Score, true);
    if (auto* right = sessionController->GetScoreController(1)) right->SetScore(player2Score, true);
}

void EggDropGameRule::SetupEggDestructiveBoundary() {
    // Playing is entered once; a second subscription would take every penalty twice.
    if (!bottomDestructiveBoundary || boundaryHooked_) return;
    boundaryHooked_ = true;
    bottomDestructiveBoundary->destroyedObjectLabels.Add(
        [self = engine::Ref<EggDropGameRule>(this)](std::vector<CustomLabel::Key> labels, glm::vec3 position) {
            if (EggDropGameRule* rule = self.get()) rule->HandleObjectDestroyedByBoundary(labels, position);
        },
        this);
}

void EggDropGameRule::SetupConveyorBelts() {
    Fizzmoor::Common::ConveyorBeltConfig belt;
    belt.startTime = engine::Time::time();
    belt.gameDuration = GameDuration();
    belt.playerIndex = 0;
    belt.playSfx = true;
    if (player1ConveyorBelt) player1ConveyorBelt->SetStart(belt);
    if (player2ConveyorBelt) player2ConveyorBelt->SetStart(belt.CopyWith(1, true));
}

void EggDropGameRule::SetupSpawnBasket() {
    SpawnBaskets();
    Invoke("SetupSpawnBasket", CalculateNextBasketSpawnDelay());
}

double EggDropGameRule::CalculateNextBasketSpawnDelay() const {
    const int duration = GameDuration();
    // Progress 0 with a curve value of 3.0 gives a wait between 2.9 and 3.25 s. A duration of zero
    // or less counts as progress 1, which avoids the division.
    const double progress = duration > 0 ? (engine::Time::time() - gameStartTime) / duration : 1.0;
    const double delay = spawnRateCurve.Evaluate(static_cast<float>(progress)) +
                         engine::Random::Range(spawnDeltaLowerRange, spawnDeltaUpperRange);
    return std::max(delay, kMinimumSpawnDelay);
}

void EggDropGameRule::SpawnBaskets() {
    // One description is generated for both players, so the pair matches in size, bonus and eggs
    // asked for. The first call passes it unchanged and relies on its playerIndex being 0.
    const EggDropBasketConfig c =
        EggDropBasketBehaviour::GenerateConfig(gameStartTime + GameDuration(), config ? *config : EggDropGameRuleConfig{});
    const float r = engine::Random::Range(0.0f, 1.0f);
    const double d = engine::Random::Range(0.1f, 0.15f);
    // One of the pair waits: r = 0.3 spawns player one's at once and player two's 0.1 to 0.15 s
    // later, r = 0.8 the reverse.
    SpawnBasket(0.0f, c, r <= 0.5f ? 0.0 : d).Forget("EggDropGameRule.SpawnBasket");
    SpawnBasket(0.0f, c.CopyWith(1), r <= 0.5f ? d : 0.0).Forget("EggDropGameRule.SpawnBasket");
}

engine::Task<void> EggDropGameRule::SpawnBasket(float, EggDropBasketConfig basketConfig, double delayTime) {
    // The description is a by-value parameter, since the caller's copy is gone by the time the
    // wait ends.
    if (delayTime > 0.0) co_await engine::Delay(delayTime, destroyCancellationToken());
    const bool gold = basketConfig.bonusBasketMode == EggDropBasketBonusMode::Medium ||
                      basketConfig.bonusBasketMode == EggDropBasketBonusMode::High;
    const std::optional<engine::Prefab>& chosen = gold ? goldBasketTemplate : basketTemplate;
    if (!chosen) {
        engine::LogError(fmt::format("EggDropGameRule: no {} basket template", gold ? "gold" : "plain"));
        co_return;
    }
    const glm::vec3 at = basketConfig.playerIndex == 0 ? kPlayer1BasketSpawn : kPlayer2BasketSpawn;
    engine::GameObject& object = engine::Instantiate(*chosen, *gameObject().scene(), at);
    EggDropBasketBehaviour* basket = object.GetComponent<EggDropBasketBehaviour>();
    if (!basket) {
        engine::LogError("EggDropGameRule: the basket template has no EggDropBasketBehaviour");
        co_return;
    }
    basket->SetConfig(basketConfig);
    // The basket may report after this rule is gone, so the callback holds a Ref and drops the
    // result when it is empty.
    basket->eggEnteredBasketObserver.Add([self = engine::Ref<EggDropGameRule>(this)](EggDropResult result) {
        if (EggDropGameRule* rule = self.get()) rule->HandleBasketHitWithEgg(result);
    });
}

int EggDropGameRule::PointsForShare(float share) {
    // In single precision, as the shares are: 0.35 (an empty Medium basket) is 17.5 there, so 18.
    return static_cast<int>(std::nearbyint(share * static_cast<float>(maxScore)));
}

void EggDropGameRule::ChangeScore(int playerIndex, int delta, const glm::vec3& position) {
    std::shared_ptr<Fizzmoor::Common::MoneyScore> score = playerIndex == 0 ? player1Score : player2Score;
    // The money changes before the controller is looked up, so a missing controller costs the
    // display update but not the points.
    score->UpdateValueByDelta(delta);
    auto* controller = sessionController ? sessionController->GetScoreController(playerIndex == 0 ? 0 : 1) : nullptr;
    if (!controller) {
        engine::LogError(fmt::format("EggDropGameRule: no score controller for player {}", playerIndex));
        return;
    }
    controller->UpdateScore(score, glm::vec2(position.x, position.y));
}

void EggDropGameRule::HandleBasketHitWithEgg(const EggDropResult& result) {
    // A share of 0.35 becomes 18 and -0.2 becomes -10; a share that rounds to 0 changes no score
    // and plays no sound.
    const int delta = PointsForShare(result.percentageOfMaxScoreAwarded);
    if (delta == 0) return;
    ChangeScore(result.playerIndex, delta, result.position);
    if (!result.awardAudioClip) return;
    for (int i = 0; i < result.audioRepeatCount; ++i) {
        // Repeats are spaced by their index: a count of 3 plays at 0, 0.2 and 0.4 s.
        PlayAudioClipDelayed(result.awardAudioClip, i * awardAudioDelayTime).Forget("EggDropGameRule.PlayAudioClipDelayed");
    }
}

engine::Task<void> EggDropGameRule::PlayAudioClipDelayed(std::shared_ptr<engine::AudioClip> clip, double delayTime) {
    if (delayTime > 0.0) co_await engine::Delay(delayTime, destroyCancellationToken());
    if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(clip);
}

void EggDropGameRule::HandleObjectDestroyedByBoundary(const std::vector<CustomLabel::Key>& labels,
                                                      const glm::vec3& position) {
    const auto has = [&](CustomLabel::Key key) { return std::find(labels.begin(), labels.end(), key) != labels.end(); };
    // Objects without either key cost nothing; one with both would charge player one alone.
    if (has(player1EggKey)) {
        ChangeScore(0, missedBasketPointsPenalty, position);
    } else if (has(player2EggKey)) {
        ChangeScore(1, missedBasketPointsPenalty, position);
    }
}

// Without a name it covers the component's pending invokes, which here means the spawn chain;
// nothing here removes baskets already spawned.
void EggDropGameRule::EndGame() { CancelInvoke(); }

}  // namespace Fizzmoor::EggDrop
