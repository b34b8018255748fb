/*
 * Turns lay commands into animator parameters, and animation events back into eggs.
 * `PlayLayEggAnimation` makes no egg itself: it moves the animator on, and `SpawnEgg` runs when
 * the animation raises its event. `isTurnedBack` follows the animator's turn parameter and decides
 * what the next command does.
 */
#include "minigames/ruvuvez/ChickenBehaviour.h"

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <fmt/format.h>

namespace Fizzmoor::EggDrop {

using Fizzmoor::Common::CustomLabel;

void ChickenBehaviour::OnStarted() {
    if (!animator) {
        engine::LogError(fmt::format("ChickenBehaviour: no animator on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The handler holds a `Ref` instead of a bare `this`, so an event that arrives after the
    // chicken is gone does nothing.
    animator->animationEventTriggered
        .Subscribe([self = engine::Ref<ChickenBehaviour>(this)](const engine::AnimationEvent& event) {
            if (ChickenBehaviour* chicken = self.get()) chicken->HandleAnimationEvent(event);
        })
        .AddTo(destroyCancellationToken());
}

void ChickenBehaviour::HandleAnimationEvent(const engine::AnimationEvent& event) {
    if (event.functionName == kTurnBackIdleEvent) {
        if (animator) animator->SetBool(kTurnToBack, false);
        isTurnedBack = false;
    } else if (event.functionName == kSpawnEggEvent) {
        SpawnEgg();
    }
}

void ChickenBehaviour::PlayLayEggAnimation() {
    if (!animator) return;
    // From the front, the first command only turns the chicken and a second one triggers laying;
    // later commands keep triggering it until the turn-back event clears the flag.
    if (isTurnedBack) {
        animator->SetTrigger(kLayEgg);
    } else {
        animator->SetBool(kTurnToBack, true);
        isTurnedBack = true;
    }
}

engine::GameObject* ChickenBehaviour::SpawnEgg() {
    if (!eggTemplate) {
        engine::LogError(fmt::format("ChickenBehaviour: no egg template on {}", gameObject().GetSceneObjectPath()));
        return nullptr;
    }
    const glm::vec3 at = eggSpawnTransform ? eggSpawnTransform->transform().position() : transform().position();
    engine::GameObject& egg = engine::Instantiate(*eggTemplate, *gameObject().scene(), at);
    // A label already on the template is reused, so the player key joins any labels it carries.
    CustomLabel* label = egg.GetComponent<CustomLabel>();
    if (!label) label = &egg.AddComponent<CustomLabel>();
    label->AddLabel(playerKey);
    if (layEggSFX) {
        const engine::Camera* camera = engine::Camera::main();
        engine::AudioSource::PlayClipAtPoint(layEggSFX, camera ? camera->transform().position() : glm::vec3(0, 0, -10));
    }
    return &egg;
}

}  // namespace Fizzmoor::EggDrop
