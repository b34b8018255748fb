#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Subscription.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <memory>
#include <optional>

namespace engine {
class Animator;
class AudioClip;
class GameObject;
struct AnimationEvent;
}  // namespace engine

namespace Fizzmoor::EggDrop {

// A player's egg-laying chicken, driven by its animator: a lay command while it faces the front
// turns it to the back ("TurnToBack"), one while it faces back fires "LayEgg". Eggs appear only
// on the animation event "SpawnEgg", labelled with the chicken's player key; the event
// "TurnBackIdle" marks it as facing the front again. Main thread.
class ChickenBehaviour : public engine::Component {
public:
    static constexpr const char* kTurnToBack = "TurnToBack";
    static constexpr const char* kLayEgg = "LayEgg";
    static constexpr const char* kTurnBackIdleEvent = "TurnBackIdle";
    static constexpr const char* kSpawnEggEvent = "SpawnEgg";

    std::optional<engine::Prefab> eggTemplate;
    // Its parameters ("TurnToBack", "LayEgg") are set here; its named animation events are heard.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> eggSpawnTransform;
    std::shared_ptr<engine::AudioClip> layEggSFX;
    Fizzmoor::Common::CustomLabel::Key playerKey = Fizzmoor::Common::CustomLabel::Key::Player1;
    bool isTurnedBack = false;

    void OnStarted() override;
    void PlayLayEggAnimation();
    // The egg made, or nullptr without a template.
    engine::GameObject* SpawnEgg();
    void HandleAnimationEvent(const engine::AnimationEvent& event);
};

}  // namespace Fizzmoor::EggDrop
