/*
 * Runs the catch-and-eat cycle on events. The mouth trigger starts a catch, which swaps the flying
 * object for an instance of the template, shows boundary and teeth, and schedules the boundary's
 * release by name. The edible lettuce's death or exit event then ends the cycle. `state` gates the
 * trigger and both endings, so the first ending wins and a later one is ignored.
 */
#include "minigames/lettucelion/LionHead.h"

#include "buildingblocks/contactevents/Collider2DForwarder.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"
#include "gameruntime/scores/HealthPoints.h"
#include "minigames/lettucelion/LettuceEdibleBehaviour.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Fizzmoor::LettuceLion {

LionHead::LionHead() {
    // Invoke() in OnCaptureLettuce finds the release by this name, so it is registered before any
    // catch can happen.
    RegisterInvokable(kReleaseBoundary, [this] { ReleaseLettuceBoundaryAssistIfNeeded(); });
}

void LionHead::OnStarted() {
    if (auto* mouth = mouthTarget.get()) {
        mouth->onTriggerEnter.Subscribe([this](engine::Collider2D& other) { OnMouthTargetEntered(other); })
            .AddTo(destroyCancellationToken());
    } else {
        engine::LogError(fmt::format("LionHead: {} has no mouth", gameObject().GetSceneObjectPath()));
    }
    SetMouthShown(false, false);
}

void LionHead::SetMouthShown(bool boundary, bool teethShown) {
    if (engine::GameObject* walls = lettuceBoundary.get()) walls->SetActive(boundary);
    if (engine::GameObject* bite = teeth.get()) bite->SetActive(teethShown);
}

void LionHead::OnMouthTargetEntered(engine::Collider2D& lettuceCandidate) {
    if (state != State::Waiting || !lettuceCandidate.CompareTag(kBallTag)) return;
    // The touched collider may sit on a child, and the catch destroys the whole lettuce, so climb
    // to the topmost parent.
    engine::Transform* root = &lettuceCandidate.transform();
    while (root->parent()) root = root->parent();
    lastTouchedLettuce = &root->gameObject();
    OnCaptureLettuce();
}

void LionHead::OnCaptureLettuce() {
    engine::GameObject* flying = lastTouchedLettuce.get();
    if (!flying) return;
    // Listeners run while the state is still Waiting and the flying lettuce still exists.
    onCaptureLettuce.Invoke();
    state = State::Eating;
    if (lettuceTemplate && lettuceBoundary) {
        engine::GameObject& lettuce = engine::Instantiate(*lettuceTemplate, *gameObject().scene(),
                                                          lettuceBoundary->transform().position(),
                                                          flying->transform().rotation());
        currentLettuce_ = &lettuce;
        // The death handler keeps a Ref instead of a raw pointer, so a lettuce that is already
        // gone reads as null there.
        engine::Ref<engine::GameObject> made(&lettuce);
        if (auto* edible = lettuce.GetComponent<LettuceEdibleBehaviour>()) {
            if (auto* health = edible->healthPoints.get()) {
                health->onDeath.Subscribe([this, made] {
                    if (engine::GameObject* eaten = made.get()) HandleLettuceEaten(*eaten);
                }).AddTo(destroyCancellationToken());
            }
            edible->onLeftNest.Subscribe([this](engine::GameObject& left) { OnNewLettuceExitNest(left); })
                .AddTo(destroyCancellationToken());
        } else {
            engine::LogError("LionHead: the lettuce template has no LettuceEdibleBehaviour");
        }
    } else {
        engine::LogError(fmt::format("LionHead: {} has no lettuce template or boundary", gameObject().GetSceneObjectPath()));
    }
    SetMouthShown(true, true);
    lastCaptureTime = engine::Time::time();
    // A step past the duration, so that the elapsed-time test of the release passes.
    Invoke(kReleaseBoundary, std::nextafter(boundaryAssistDuration, std::numeric_limits<float>::infinity()));
    engine::Destroy(flying);
    lastTouchedLettuce = nullptr;
}

void LionHead::ReleaseLettuceBoundaryAssistIfNeeded() {
    engine::GameObject* walls = lettuceBoundary.get();
    if (!walls || !walls->activeSelf() || !lastCaptureTime) return;
    // An earlier catch's release is not cancelled, so the time since the latest catch decides.
    // With catches at 0 s and 1 s, the call at 1.5 s sees 0.5 s and keeps the walls; the second
    // catch's own call drops them after 2.5 s.
    if (engine::Time::time() - *lastCaptureTime >= boundaryAssistDuration) walls->SetActive(false);
}

void LionHead::HandleLettuceEaten(engine::GameObject& lettuce) {
    if (state != State::Eating) return;
    SetMouthShown(false, false);
    engine::Destroy(&lettuce);
    currentLettuce_ = nullptr;
    // The state is still Eating while listeners run, so a ball entering the mouth during this call
    // is not caught.
    onLettuceEaten.Invoke();
    state = State::Waiting;
}

// The losing end of the cycle: the same clean-up as for an eaten lettuce, but onLettuceEaten stays
// silent, so nothing counts as eaten.
void LionHead::OnNewLettuceExitNest(engine::GameObject& lettuce) {
    if (state != State::Eating) return;
    SetMouthShown(false, false);
    engine::Destroy(&lettuce);
    currentLettuce_ = nullptr;
    state = State::Waiting;
}

}  // namespace Fizzmoor::LettuceLion
