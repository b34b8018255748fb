#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ShapeRenderer;
}  // namespace engine

namespace Fizzmoor::RezOzovida {

class IceBlock;

// Shows whose block it is: the frame behind the picture takes the owner's colour once the block
// is live, and stays grey while it is being placed or after the game. Display only. Main thread.
class IceBlockOwnerTint : public engine::Component {
public:
    engine::Ref<IceBlock> block;
    engine::Ref<engine::ShapeRenderer> frame;

    void OnLateFrame() override;
};

}  // namespace Fizzmoor::RezOzovida
