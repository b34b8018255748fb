/*
 * Keeps an object's health and turns each change into events. Creation sets the maximum and fills
 * the health; the start prepares the key points that UpdateHP relies on being sorted from high to
 * low. UpdateHP raises a key point event first, then changes the health, reports damage or
 * healing, updates the animator and finally checks for death. Once dead, the object ignores
 * changes until Reset.
 */
#include "gameruntime/scores/HealthPoints.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

void HealthPoints::OnCreated() {
    SetupMaximumHealth();
}

void HealthPoints::OnStarted() {
    auto& points = intermediateEventKeyPoints;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const std::shared_ptr<KeyPointEvent>& point) {
                                    // Written as a negated range test so that NaN is removed too;
                                    // 0 and 1 themselves are excluded.
                                    return !point || !(point->keyPointValue > 0.0f && point->keyPointValue < 1.0f);
                                }),
                 points.end());
    std::stable_sort(points.begin(), points.end(),
                     [](const std::shared_ptr<KeyPointEvent>& a, const std::shared_ptr<KeyPointEvent>& b) {
                         return a->keyPointValue > b->keyPointValue;
                     });
}

void HealthPoints::SetupMaximumHealth() {
    if (randomHealth) {
        // The upper bound is exclusive, so equal bounds are an empty range as well: 3 and 3 give
        // 3.
        if (randomHealthUpperBound <= randomHealthLowerBound) {
            engine::LogWarning(fmt::format("{}{}: empty random range [{}, {}); the maximum is {}", kLogPrefix,
                                           gameObject().name(), randomHealthLowerBound, randomHealthUpperBound,
                                           randomHealthLowerBound));
            maximumHealth = randomHealthLowerBound;
        } else {
            maximumHealth = engine::Random::Range(randomHealthLowerBound, randomHealthUpperBound);
        }
    }
    // UpdateHP divides by the maximum, so it must be positive.
    if (maximumHealth <= 0) {
        engine::LogError(fmt::format("{}{}: a maximum health of {} is not positive; 1 is used", kLogPrefix,
                                     gameObject().name(), maximumHealth));
        maximumHealth = 1;
    }
    currentHealth = maximumHealth;
}

void HealthPoints::Reset() {
    SetupMaximumHealth();
    hasDied = false;
    lastHitByObjectLabels.clear();
    if (engine::Animator* animator = healthAnimator.get()) animator->SetFloat(kHealthParameter, currentHealth01());
}

void HealthPoints::UpdateHP(int32_t delta) {
    if (hasDied) return;
    const auto max = static_cast<float>(maximumHealth);
    const auto current = static_cast<float>(currentHealth);
    if (delta < 0) {
        const float high = current / max;
        const float low = (current + static_cast<float>(delta)) / max;
        KeyPointEvent* crossed = nullptr;
        for (const auto& point : intermediateEventKeyPoints) {
            // Each match replaces the one before, so the lowest crossed point wins. With a maximum
            // of 100, a drop from 80 to 30 spans 0.3 to 0.8; points at 0.75 and 0.5 both match and
            // only 0.5 fires.
            if (point && low <= point->keyPointValue && point->keyPointValue < high) crossed = point.get();
        }
        if (crossed) crossed->onBelowKeyPoint.Invoke(crossed->keyPointValue);
    } else if (delta > 0) {
        const float low = current / max;
        const float high = (current + static_cast<float>(delta)) / max;
        for (const auto& point : intermediateEventKeyPoints) {
            if (point && low <= point->keyPointValue && point->keyPointValue < high) {
                point->onAboveKeyPoint.Invoke(point->keyPointValue);
                // Stopping at the first match picks the highest crossed point: healing from 30 to
                // 80 with those same points fires only 0.75.
                break;
            }
        }
    }

    // Key point handlers have already run and saw the old health; the handlers below see the new
    // one.
    currentHealth += delta;
    const float fraction = static_cast<float>(delta) / max;
    if (fraction < 0.0f) {
        // The fraction keeps its sign: losing 50 of 100 passes -0.5.
        onDamaged.Invoke(fraction);
    } else if (fraction > 0.0f) {
        onHealed.Invoke(fraction);
    }
    if (engine::Animator* animator = healthAnimator.get()) animator->SetFloat(kHealthParameter, currentHealth01());

    if (currentHealth01() <= 0.0f) {
        // Set before the events, so a handler that calls UpdateHP again returns at once and death
        // is not raised twice.
        hasDied = true;
        onDeath.Invoke();
        auto holds = [this](ObjectLabel::Key key) {
            return std::find(lastHitByObjectLabels.begin(), lastHitByObjectLabels.end(), key) != lastHitByObjectLabels.end();
        };
        // Player one is tested first, so if both labels are present only the first player's event
        // fires; with neither, only onDeath does.
        if (holds(ObjectLabel::Key::PlayerOne)) {
            onDeathByPlayer1.Invoke();
        } else if (holds(ObjectLabel::Key::PlayerTwo)) {
            onDeathByPlayer2.Invoke();
        }
    }
}

}  // namespace Fizzmoor::Common
