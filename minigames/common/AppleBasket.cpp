/*
 * Scores apples as they overlap the basket and pays a bonus when enough are held at once.
 * objectsContained is the shared state: overlaps add and remove apples, and RefreshCounter drops
 * the dead ones before it shows the count. A full batch is paid and destroyed immediately, while
 * its pop and event follow after a delay.
 */
#include "minigames/common/AppleBasket.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/TextRenderer.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/ui/PopScore.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace Fizzmoor::Common {

// The label may sit on the apple or on a parent. An apple without one counts as normal.
bool AppleBasket::IsGolden(const engine::GameObject& apple) {
    const ObjectLabel* label = apple.GetComponentInParent<ObjectLabel>();
    return label && label->HasLabel(ObjectLabel::Key::Positive);
}

void AppleBasket::OnStarted() { RefreshCounter(); }

bool AppleBasket::Contains(const engine::GameObject& apple) const {
    return std::any_of(objectsContained.begin(), objectsContained.end(),
                       [&](const auto& held) { return held.get() == &apple; });
}

void AppleBasket::RefreshCounter() {
    std::erase_if(objectsContained, [](const auto& held) { return held.get() == nullptr; });
    if (engine::TextRenderer* label = textMeshPro.get()) {
        label->text = fmt::format("{0}/{1}", objectsContained.size(), objectsRequired);
    }
}

void AppleBasket::AddPoints(int points) {
    if (PointsScoreController* controller = pointsScoreController.get()) {
        controller->UpdatePointsByDelta(points);
    } else {
        engine::LogError(fmt::format("AppleBasket on {}: no points score controller", gameObject().GetSceneObjectPath()));
    }
}

void AppleBasket::OnOverlapBegan2D(engine::Collider2D& other) {
    engine::GameObject& apple = other.gameObject();
    // An apple already held scores nothing again, for instance when a second collider on the same
    // object overlaps.
    if (!apple.CompareTag(kAppleTag) || Contains(apple)) return;
    objectsContained.emplace_back(&apple);
    // This also removes references to destroyed apples, so the batch check below counts only live
    // ones.
    RefreshCounter();
    const int points = IsGolden(apple) ? appleCatchConfig.pointsForAnyGoldenApple : appleCatchConfig.pointsForAnyNormalApple;
    const float side = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    const float tilt = side * engine::Random::Range(kMinimumTilt, kMaximumTilt);
    const float radians = glm::radians(tilt);
    // A tilt of 30 degrees gives (-0.5, 0.87), which puts the pop 1.5 units left of the basket and
    // 2.6 above it.
    const glm::vec3 direction{-std::sin(radians), std::cos(radians), 0.0f};  // up turned by tilt about z
    Pop(points, transform().position() + direction * kPopDistance, tilt);
    AddPoints(points);

    if (static_cast<int32_t>(objectsContained.size()) < objectsRequired) return;
    // The bonus comes on top of the points paid at each catch. With the default values, four
    // normal apples and a golden one give 4 * 5 + 10 = 30, after 4 * 2 + 5 = 13 for the catches.
    int bonus = 0;
    for (const auto& held : objectsContained) {
        if (const engine::GameObject* object = held.get()) {
            bonus += IsGolden(*object) ? appleCatchConfig.pointsForBatchGoldenApple
                                       : appleCatchConfig.pointsForBatchNormalApple;
        }
    }
    AddPoints(bonus);
    std::vector<engine::Ref<engine::GameObject>> batch;
    // The list is emptied before the apples are destroyed, so an OnOverlapEnded2D caused by that
    // finds nothing to erase and can't disturb the loop over the batch.
    batch.swap(objectsContained);
    for (const auto& held : batch) {
        if (engine::GameObject* object = held.get()) engine::Destroy(object);
    }
    RefreshCounter();
    PopBatchLater(bonus).Forget("AppleBasket.PopBatchLater");
}

void AppleBasket::OnOverlapEnded2D(engine::Collider2D& other) {
    engine::GameObject& apple = other.gameObject();
    if (!apple.CompareTag(kAppleTag)) return;
    // An apple that leaves lowers the count but keeps the points it has scored.
    std::erase_if(objectsContained, [&](const auto& held) { return held.get() == &apple; });
    RefreshCounter();
}

engine::GameObject* AppleBasket::Pop(int points, glm::vec3 at, std::optional<float> tiltDegrees) {
    if (!popScoreTemplate) {
        engine::LogWarning(fmt::format("AppleBasket on {}: no pop score template", gameObject().GetSceneObjectPath()));
        return nullptr;
    }
    std::optional<glm::quat> rotation;
    if (tiltDegrees) rotation = glm::angleAxis(glm::radians(*tiltDegrees), glm::vec3(0.0f, 0.0f, 1.0f));
    engine::GameObject& made = engine::Instantiate(*popScoreTemplate, *gameObject().scene(), at, rotation);
    if (PopScore* pop = made.GetComponentInChildren<PopScore>(true)) {
        pop->score = points;
        // The upward movement is turned by the same angle, so a tilted pop drifts the way it
        // leans. Without a tilt the pop keeps its own delta.
        if (rotation) pop->overrideTransformDelta = *rotation * glm::vec3(0.0f, pop->animationYDelta, 0.0f);
    }
    return &made;
}

engine::Task<void> AppleBasket::PopBatchLater(int points) {
    // The wait carries the basket's destruction token, because the lines after it use the basket.
    co_await engine::Delay(kBatchPopDelay, destroyCancellationToken());
    onBatchCollected.Invoke();
    Pop(points, transform().position() + glm::vec3(0.0f, kPopDistance, 0.0f), std::nullopt);
}

}  // namespace Fizzmoor::Common
