#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace engine {
class CircleCollider2D;
class Collider2D;
}  // namespace engine

namespace Fizzmoor::Common {

// The bomb game's bomb: when it explodes, shows what each player's hits in the blast are worth
// (colliders on the "Water" layer tagged "Player1" or "Player2" inside its circle).
class Bomb : public engine::Component {
public:
    static constexpr const char* kBlastLayer = "Water";
    static constexpr float kSideOffset = 2.0f;  // pop scores left and right when both players are hit

    std::optional<engine::Prefab> popScoreTemplate;  // an object with a PopScore
    engine::Ref<PointsScoreController> pointsScoreController;
    engine::Ref<engine::CircleCollider2D> mCollider2D;  // found at creation

    // The colliders a blast reaches, by the player their tag names.
    struct BlastHits {
        std::vector<engine::Collider2D*> playerOne;
        std::vector<engine::Collider2D*> playerTwo;
    };

    void OnCreated() override;
    // What a blast now would reach; none without a blast circle.
    BlastHits FindBlastHits() const;
    // Shows the pop scores of a blast now and answers what it reached (for the scene to award
    // the points and burst the targets).
    BlastHits RaycastAndShowScore();

    // The sum of the first `hits` point levels.
    static int PointsForHits(const std::vector<int32_t>& levels, int hits);

private:
    void ShowScore(glm::vec3 at, int hits);
};

}  // namespace Fizzmoor::Common
