#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "gameruntime/scores/IScoreType.h"
#include "gameruntime/scores/PointsScore.h"

#include <glm/vec4.hpp>

#include <memory>

namespace Fizzmoor::Common {

// A short-lived world-space label of one score change, made by a score controller from its template.
// At its start it shows the change text in the change's colour, rises 1.6 world units over 2 s
// (out-cubic) and destroys its object; without a text or a colour (a change of 0) it destroys itself
// at once.
class BazaarScoreChange : public engine::Component {
public:
    static constexpr float kRise = 1.6f;         // world units
    static constexpr float kRiseDuration = 2.0f;  // seconds of game time

    engine::Ref<engine::ui::Text> scoreLabel;
    glm::vec4 player1PositiveScoreColor = PointsScore::kPlayer1Color;
    glm::vec4 player2PositiveScoreColor = PointsScore::kPlayer2Color;
    glm::vec4 negativeScoreColor = PointsScore::kNegativeColor;
    // Set by the controller that makes the label, before its start.
    std::shared_ptr<IScoreType> currentScoreState;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
