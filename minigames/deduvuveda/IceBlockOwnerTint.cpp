#include "minigames/deduvuveda/IceBlockOwnerTint.h"

#include "engine/render/ShapeRenderer.h"
#include "minigames/deduvuveda/IceBlock.h"

namespace Fizzmoor::RezOzovida {

void IceBlockOwnerTint::OnLateFrame() {
    if (!block || !frame) return;
    // The players' colours, (232, 245, 17) and (217, 17, 245); grey while the block is not live.
    engine::Color color(0.55f, 0.6f, 0.66f, 1.0f);
    if (block->state() == IceBlock::State::Normal) {
        color = block->playerIndex == 0 ? engine::Color::FromBytes(232, 245, 17) : engine::Color::FromBytes(217, 17, 245);
    }
    frame->color = color;
}

}  // namespace Fizzmoor::RezOzovida
