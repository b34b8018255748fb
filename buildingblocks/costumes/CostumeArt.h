#pragma once

#include "buildingblocks/costumes/CostumeComponent.h"

#include "engine/render/Color.h"
#include "gameruntime/definitions/Agent.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Costume pieces drawn from shapes and colours: a party hat, goggles, a clown nose, gloves, knee
// pads, shoulder pads, a cape (the chest piece) and a belt (the hips piece), each in its player's
// colour. Build makes the whole object of one piece: a dynamic, weightless 2D body carrying the
// CostumeComponent, its rotation container, and the picture with its shapes, sized in inches for
// a picture 10.8 units high at the configuration's expected pixels per inch; its configuration's
// scaling curve keeps the size proportional to the player's pixels per inch. Scene content for
// the costume setup and the games; main thread, inside a scene build or a running scene.
class CostumeArt {
public:
    // World units per inch at the expected pixels per inch (4 per 144 frame pixels, picture 10.8 high).
    static constexpr float kUnitsPerInch = 10.8f * 4.0f / 144.0f;

    // Player one (232, 245, 17), player two (217, 17, 245).
    static engine::Color PlayerColor(Agent player);
    // The placement settings the drawn pieces are made for: picture offsets per part and a
    // scaling curve proportional to pixels per inch (2 at the near end, 0.2 at the far end).
    static std::shared_ptr<BaseCostumeConfig> DefaultConfig(CostumeComponent::Part part);
    // One piece under `parent` (or at the scene root), named after its part and player.
    static CostumeComponent& Build(engine::GameObject* parent, CostumeComponent::Part part, Agent player);
    static const char* PartName(CostumeComponent::Part part);
};

}  // namespace Fizzmoor::Common
