/*
 * Works out whom a blast reaches and shows the worth of it. The blast circle is looked up once at
 * creation; each blast then queries the physics world, sorts the colliders by tag and turns each
 * player's count into points through the controller's level list. The hits go back to the caller
 * even when no score could be shown, and no points are awarded here.
 */
#include "minigames/common/Bomb.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "gameruntime/ui/PopScore.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

void Bomb::OnCreated() {
    if (!mCollider2D) mCollider2D = GetComponent<engine::CircleCollider2D>();
}

int Bomb::PointsForHits(const std::vector<int32_t>& levels, int hits) {
    int sum = 0;
    // Negative hits are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // count and add up every level. With levels 10, 20, 30, two hits give 30 and five hits give
    // 60.
    const auto count = std::min<std::size_t>(levels.size(), static_cast<std::size_t>(std::max(hits, 0)));
    for (std::size_t i = 0; i < count; ++i) sum += levels[i];
    return sum;
}

Bomb::BlastHits Bomb::FindBlastHits() const {
    BlastHits hits;
    const engine::CircleCollider2D* blast = mCollider2D.get();
    if (!blast) return hits;
    const glm::vec2 centre = blast->bounds().center;
    // Counts colliders, not objects, so a target with two tagged colliders on the layer counts as
    // two hits. The pointers are not owned and must be used while the colliders still exist.
    for (engine::Collider2D* hit :
         engine::Physics2D::OverlapCircleAll(centre, blast->radius(), engine::LayerMask::GetMask({kBlastLayer}))) {
        if (hit->gameObject().CompareTag("Player1")) hits.playerOne.push_back(hit);
        if (hit->gameObject().CompareTag("Player2")) hits.playerTwo.push_back(hit);
    }
    return hits;
}

Bomb::BlastHits Bomb::RaycastAndShowScore() {
    if (!mCollider2D) {
        engine::LogError(fmt::format("Bomb on {}: no circle collider for the blast", gameObject().GetSceneObjectPath()));
        return {};
    }
    BlastHits hits = FindBlastHits();
    const int playerOne = static_cast<int>(hits.playerOne.size());
    const int playerTwo = static_cast<int>(hits.playerTwo.size());
    const glm::vec3 at = transform().position();
    if (playerOne > 0 && playerTwo > 0) {
        ShowScore(at - glm::vec3(kSideOffset, 0.0f, 0.0f), playerOne);
        ShowScore(at + glm::vec3(kSideOffset, 0.0f, 0.0f), playerTwo);
    } else if (playerOne > 0 || playerTwo > 0) {
        // One of the two counts is 0 here, so the larger is that of the player who was hit.
        ShowScore(at, std::max(playerOne, playerTwo));
    }
    return hits;
}

void Bomb::ShowScore(glm::vec3 at, int hits) {
    PointsScoreController* controller = pointsScoreController.get();
    if (!controller) {
        engine::LogError(fmt::format("Bomb on {}: no points score controller", gameObject().GetSceneObjectPath()));
        return;
    }
    if (!popScoreTemplate) {
        engine::LogWarning(fmt::format("Bomb on {}: no pop score template", gameObject().GetSceneObjectPath()));
        return;
    }
    engine::GameObject& made = engine::Instantiate(*popScoreTemplate, *gameObject().scene(), at);
    if (PopScore* pop = made.GetComponentInChildren<PopScore>(true)) {
        pop->score = PointsForHits(controller->GetPointLevels(), hits);
    }
}

}  // namespace Fizzmoor::Common
