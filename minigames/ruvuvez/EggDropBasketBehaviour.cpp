/*
 * Takes a basket from its random description to its payout. `SetConfig` has to run before
 * `OnStarted`, which reads the scale change once. Overlaps then add eggs to `attachedEggs` and
 * `numberOfContents`, and reaching the boundary turns that count into an award through `AwardFor`,
 * sends it to the observers and starts the removal.
 */
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/TextRenderer.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/ruvuvez/BasketBonusModeExtensions.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::EggDrop {

namespace {
const engine::Color kGreen = engine::Color::FromBytes(40, 200, 70);
const engine::Color kRed = engine::Color::FromBytes(225, 40, 40);
}  // namespace

EggDropBasketBehaviour::EggDropBasketBehaviour() {
    // `TriggerDestruction` schedules the removal by this name, so the two strings must match.
    RegisterInvokable("DestroySelf", [this] { DestroySelf(); });
}

EggDropBasketConfig EggDropBasketBehaviour::GenerateConfig(double gameProjectedEndTime,
                                                            const EggDropGameRuleConfig& ruleConfig) {
    EggDropBasketConfig config;
    config.randomScaleDelta = engine::Random::Range(-scaleDeltaRange, scaleDeltaRange);
    const float b = engine::Random::Range(0.0f, 1.0f);
    // The limits are cumulative, so High is tested first: up to 0.1 is High (10%), from there to
    // 0.3 Medium (20%), the rest None (70%). A draw of 0.25 gives Medium.
    config.bonusBasketMode = b <= bonusHighBasketProbability     ? EggDropBasketBonusMode::High
                             : b <= bonusMediumBasketProbability ? EggDropBasketBonusMode::Medium
                                                                 : EggDropBasketBonusMode::None;
    const float t = engine::Random::Range(0.0f, 1.0f);
    if (t <= probabilityRequireNoContents) {
        config.targetContentsN = 0;
    } else {
        // Two eggs are asked only of large baskets: a change of 0.2 or more is the top quarter of
        // the range -0.4 to 0.4.
        config.targetContentsN = ruleConfig.enableMultipleEggsRequired && config.randomScaleDelta >= 0.2f ? 2 : 1;
    }
    config.playerIndex = 0;
    config.gameProjectedEndTime = gameProjectedEndTime;
    return config;
}

// Only an exact catch earns a share: three eggs in a basket that asks for two give 0, and any egg
// in one that asks for none costs 0.1.
EggDropBasketBehaviour::Award EggDropBasketBehaviour::AwardFor(int32_t target, int32_t caught) {
    if (target == 2) return caught == 2 ? Award{1.0f, true, false, 2} : Award{0.0f, false, false, 2};
    if (target == 1) return caught == 1 ? Award{0.5f, true, false, 1} : Award{0.0f, false, false, 1};
    // Asked for none.
    return caught == 0 ? Award{0.2f, false, true, 1} : Award{-0.1f, false, false, 1};
}

void EggDropBasketBehaviour::SetConfig(const EggDropBasketConfig& newConfig) {
    config = newConfig;
    if (mCountText) mCountText->text = fmt::format("{}", config.targetContentsN);
    // No eggs is already the right number here, so the text starts green; for other targets its
    // colour is left alone until the first egg.
    if (config.targetContentsN == 0 && mCountText) mCountText->style.color = kGreen;
}

void EggDropBasketBehaviour::OnStarted() {
    // z stays 1: a zero depth scale would leave the object's children without an inverse.
    const float scale = originalScale + config.randomScaleDelta;
    transform().SetLocalScale({scale, scale, 1.0f});
}

void EggDropBasketBehaviour::OnOverlapBegan2D(engine::Collider2D& other) { HandleObjectCollidedOrTriggered(other); }

void EggDropBasketBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.collider || !collision.otherCollider) return;
    engine::GameObject& other = Fizzmoor::Common::BoundaryDestructive::ContactObject(*collision.collider);
    // Baskets know each other by their shared tag. The ignore holds for this pair of colliders
    // only, so another pair needs its own first contact.
    if (&other != &gameObject() && other.tag() == gameObject().tag()) {
        engine::Physics2D::IgnoreCollision(*collision.otherCollider, *collision.collider);
    }
}

void EggDropBasketBehaviour::HandleObjectCollidedOrTriggered(engine::Collider2D& other) {
    if (!mCollider || !mCollider->enabled() || !other.enabled()) return;
    engine::GameObject& egg = other.gameObject();
    if (!egg.CompareTag(eggTag) || egg.IsDestroying()) return;
    // An egg is known by its object, so one with several colliders, or one that leaves and comes
    // back, counts once. Nothing lowers the count when an egg leaves.
    const bool known = std::any_of(attachedEggs.begin(), attachedEggs.end(),
                                   [&](const engine::Ref<engine::GameObject>& seen) { return seen.get() == &egg; });
    if (known) return;
    attachedEggs.emplace_back(&egg);
    numberOfContents += 1;
    UpdateCountColour();
}

void EggDropBasketBehaviour::UpdateCountColour() {
    if (!mCountText) return;
    // The match is exact, so with a target of 1 the first egg turns the text green and a second
    // turns it red.
    mCountText->style.color = numberOfContents == config.targetContentsN ? kGreen : kRed;
}

void EggDropBasketBehaviour::OnCollideWithDestructiveBoundary(engine::Collider2D& destructiveBoundary) {
    // A basket reports once: a second collider of it, or the bottom boundary after the end of the
    // belt, may reach a boundary again.
    if (reported_) return;
    reported_ = true;
    for (engine::Collider2D* own : gameObject().GetComponentsInChildren<engine::Collider2D>()) {
        engine::Physics2D::IgnoreCollision(*own, destructiveBoundary);
    }
    const Award award = AwardFor(config.targetContentsN, numberOfContents);
    EggDropResult result;
    result.position = transform().position();
    // The bonus raises gains only: 0.5 in a High basket becomes 1.25, while the loss of 0.1 is the
    // same at every level.
    result.percentageOfMaxScoreAwarded =
        award.share > 0.0f ? award.share * BasketBonusModeExtensions::GetMultiplier(config.bonusBasketMode) : award.share;
    result.playerIndex = config.playerIndex;
    result.awardAudioClip = award.hasContentsClip ? hasContentsAudioClip : award.noContentsClip ? noContentsAudioClip : nullptr;
    result.audioRepeatCount = award.repeats;
    // Observers are told before the removal starts, while the basket and its eggs are still there.
    eggEnteredBasketObserver.Invoke(result);
    TriggerDestruction();
}

void EggDropBasketBehaviour::TriggerDestruction() {
    for (const engine::Ref<engine::GameObject>& egg : attachedEggs) {
        if (egg && !egg->IsDestroying()) engine::Destroy(egg.get());
    }
    attachedEggs.clear();
    Invoke("DestroySelf", destroyAnimateDuration);
}

void EggDropBasketBehaviour::DestroySelf() { engine::Destroy(&gameObject()); }

// Closeness to the centre is multiplied by the bonus, and smaller baskets add more: 0.25 away in a
// Medium basket with a change of 0.2 gives 0.75 * 1.75 + 0.5 * 0.2 = 1.4125.
float EggDropBasketBehaviour::CalculatePercentOfMaxScore(float percentageAwayFromCenter) const {
    return (1.0f - percentageAwayFromCenter) * BasketBonusModeExtensions::GetMultiplier(config.bonusBasketMode) +
           (1.0f - config.randomScaleDelta / scaleDeltaRange) * scaleDeltaContributionToScore;
}

}  // namespace Fizzmoor::EggDrop
