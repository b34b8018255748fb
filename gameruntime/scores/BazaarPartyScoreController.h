#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/IScoreType.h"
#include "gameruntime/scores/Scoreboard.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>

namespace Fizzmoor::Common {

// One player side of a two-player game: shows the side's score on its scoreboard, floats change
// labels where points were made and reports every change through scoreUpdated. Ignores updates
// once the session has ended. Main thread.
class BazaarPartyScoreController : public engine::Component {
public:
    // Template of a BazaarScoreChange label; an empty template makes none.
    engine::Prefab scoreChangeTemplate;
    engine::Ref<Scoreboard> scoreboard;
    // (value, delta), synchronously inside UpdateScore and SetScore.
    engine::Event<int, int> scoreUpdated;
    // The score last handed in; nullptr until then.
    std::shared_ptr<IScoreType> mCurrentScore;
    bool gameEnded = false;

    // The value of the score last handed in; 0 before any.
    int score() const;

    // Ignored once gameEnded. Remembers the score, raises scoreUpdated(value, lastDelta), shows the
    // text (not animated) and, with a position and a score that animates its changes, makes a change
    // label at (x, y, 0).
    void UpdateScore(std::shared_ptr<IScoreType> score, std::optional<glm::vec2> position = std::nullopt);
    // Ignored when gameEnded and updateUI are both true. Remembers the score, raises
    // scoreUpdated(value, 0) and, with updateUI, shows the text. Never makes a change label.
    void SetScore(std::shared_ptr<IScoreType> score, bool updateUI);
    void SetGameEnded() { gameEnded = true; }
};

}  // namespace Fizzmoor::Common
