#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <glm/glm.hpp>

#include <optional>

namespace Fizzmoor::Common {

// The model of a player-number selector: the selected count within its bounds, its colours, and the
// count at each press of play.
class GameFlexiblePlayerNumberSelectorViewModel {
public:
    GameFlexiblePlayerNumberSelectorViewModel(int minPlayers, int maxPlayers, glm::vec4 tint, glm::vec4 background,
                                              std::optional<int> initialSelection = std::nullopt)
        : numberOfPlayers(initialSelection.value_or(maxPlayers)),
          minNumberOfPlayers(minPlayers),
          maxNumberOfPlayers(maxPlayers),
          playTintColor(tint),
          playBackgroundColor(background) {}

    engine::ReactiveProperty<int> numberOfPlayers;
    int minNumberOfPlayers;
    int maxNumberOfPlayers;
    glm::vec4 playTintColor;
    glm::vec4 playBackgroundColor;
    AsyncMessageBroker<int> playDidPressed;
};

}  // namespace Fizzmoor::Common
