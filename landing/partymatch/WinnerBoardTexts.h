#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Scene content of the winner screen: writes the tie and the two "Player N wins!" texts onto the
// boards in the selected language when the screen starts.
class WinnerBoardTexts : public engine::Component {
public:
    // Tie, player one, player two; each board's first text element is written.
    std::array<engine::Ref<engine::GameObject>, 3> boards;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
