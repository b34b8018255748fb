#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// Hit points of a scene object: damage and healing with their fraction-of-maximum events, at most
// one threshold event per change (the lowest key point crossed going down, the highest going up),
// death once the health reaches 0, and credit for the player whose object hit last. Health is not
// clamped. After death no change is accepted until Reset. Main thread.
class HealthPoints : public engine::Component {
public:
    struct KeyPointEvent {
        // Fraction of the maximum; only values strictly between 0 and 1 are kept at start.
        float keyPointValue = 0.5f;
        engine::Event<float> onAboveKeyPoint;
        engine::Event<float> onBelowKeyPoint;
    };

    static constexpr const char* kHealthParameter = "health01";
    static constexpr const char* kLogPrefix = "HealthPoints: ";

    int32_t currentHealth = 0;
    bool randomHealth = false;
    int32_t maximumHealth = 100;
    // The random maximum is drawn from [lower, upper).
    int32_t randomHealthLowerBound = 50;
    int32_t randomHealthUpperBound = 100;
    // Receives "health01" = current / maximum.
    engine::Ref<engine::Animator> healthAnimator;
    // Sorted highest first at start (shared: a key point's events are bound in the scene).
    std::vector<std::shared_ptr<KeyPointEvent>> intermediateEventKeyPoints;
    // The change as a fraction of the maximum (negative for damage).
    engine::Event<float> onDamaged;
    engine::Event<float> onHealed;
    engine::Event<> onDeath;
    engine::Event<> onDeathByPlayer1;
    engine::Event<> onDeathByPlayer2;
    bool hasDied = false;
    // Labels of the object that hit this one last.
    std::vector<ObjectLabel::Key> lastHitByObjectLabels;

    float currentHealth01() const { return static_cast<float>(currentHealth) / static_cast<float>(maximumHealth); }

    void UpdateHP(int32_t delta);
    void UpdateLastHitByObjectLabels(const std::vector<ObjectLabel::Key>& labels) { lastHitByObjectLabels = labels; }
    // The maximum (drawn when randomHealth), and the current health set to it. A maximum or a
    // random range that cannot give a positive health is logged and replaced, so the fractions
    // stay finite.
    void SetupMaximumHealth();
    void Reset();

    void OnCreated() override;
    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
