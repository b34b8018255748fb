#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/PointsScore.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

class BazaarPartyGameSessionController;
class PartyGameCore;

// The rule of a two-player game whose points come from its objects' events: two point scores on
// the session's score controllers, the game's state passed on as `onPlaying` and `onEnding` (the
// scene starts and stops its spawners there), and Award, which counts only while playing.
class TwoPlayerPointsRule : public engine::Component {
public:
    engine::Ref<PartyGameCore> gameCore;
    engine::Ref<BazaarPartyGameSessionController> sessionController;
    std::string logName = "Game";
    std::array<std::shared_ptr<PointsScore>, 2> scores{std::make_shared<PointsScore>(0, true),
                                                        std::make_shared<PointsScore>(1, true)};
    engine::Event<> onPlaying;
    engine::Event<> onEnding;

    bool isPlaying() const { return playing_; }
    // Points to `player` (0 or 1), shown at `position`; false when refused (not playing, no such
    // player, no points).
    bool Award(int player, int points, const glm::vec3& position);

    void OnStarted() override;

private:
    bool playing_ = false;
    bool ended_ = false;
};

}  // namespace Fizzmoor::Common
