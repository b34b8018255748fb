#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "minigames/common/IDestructibleObject.h"
#include "minigames/ruvuvez/EggDropBasketConfig.h"
#include "minigames/ruvuvez/EggDropGameRuleConfig.h"
#include "minigames/ruvuvez/EggDropResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class Collider2D;
class GameObject;
class TextRenderer;
}  // namespace engine

namespace Fizzmoor::EggDrop {

// A basket riding a belt: it counts the distinct eggs that fall into its catch area, shows how
// many it asks for (green when that many are in, red otherwise) and, when it reaches the
// destructive boundary at the end of the belt, reports its share of the 50 points once, removes
// its eggs at once and itself a second later. Baskets pass through each other. Main thread.
class EggDropBasketBehaviour : public engine::Component, public Fizzmoor::Common::IDestructibleObject {
public:
    static constexpr const char* eggTag = "Egg";
    static constexpr float scaleDeltaRange = 0.4f;
    static constexpr float scaleDeltaContributionToScore = 0.2f;
    static constexpr float bonusMediumBasketProbability = 0.3f;
    static constexpr float bonusHighBasketProbability = 0.1f;
    static constexpr double destroyAnimateDuration = 1.0;
    static constexpr float originalScale = 1.75f;
    static constexpr float probabilityRequireNoContents = 0.1f;

    engine::Ref<engine::Collider2D> mCollider;  // the catch area
    engine::Ref<engine::TextRenderer> mCountText;
    std::shared_ptr<engine::AudioClip> noContentsAudioClip;
    std::shared_ptr<engine::AudioClip> hasContentsAudioClip;
    engine::Event<EggDropResult> eggEnteredBasketObserver;
    std::vector<engine::Ref<engine::GameObject>> attachedEggs;
    EggDropBasketConfig config;
    int32_t numberOfContents = 0;

    EggDropBasketBehaviour();

    // A random description for player 0, from three draws of the app-wide generator in this order:
    // the scale change, the bonus level, the eggs asked for.
    static EggDropBasketConfig GenerateConfig(double gameProjectedEndTime, const EggDropGameRuleConfig& ruleConfig);
    // The share, sound and repeats for a basket asking for `target` eggs that caught `caught`,
    // before the bonus: see the basket table.
    struct Award {
        float share = 0.0f;
        bool hasContentsClip = false;
        bool noContentsClip = false;
        int32_t repeats = 1;
    };
    static Award AwardFor(int32_t target, int32_t caught);

    void SetConfig(const EggDropBasketConfig& newConfig);
    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnCollideWithDestructiveBoundary(engine::Collider2D& destructiveBoundary) override;
    void HandleObjectCollidedOrTriggered(engine::Collider2D& other);
    void TriggerDestruction();
    void DestroySelf();
    float CalculatePercentOfMaxScore(float percentageAwayFromCenter) const;

    bool hasReported() const { return reported_; }

private:
    void UpdateCountColour();
    bool reported_ = false;
};

}  // namespace Fizzmoor::EggDrop
