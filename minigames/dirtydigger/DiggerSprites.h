#pragma once

#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

namespace Fizzmoor::DirtyDigger {

// The cave's pictures drawn in code: rock blocks cracking stage by stage, the gems of the walls,
// their crack overlays and a broken gem's empty hole. The same pictures every call. Main thread
// (the textures upload at their first draw).
class DiggerSprites {
public:
    // `count` rock pictures of width x height world units, from whole to most cracked.
    static std::vector<std::shared_ptr<engine::Sprite>> RockStages(int count, float width, float height);
    // A lump of dirt (kind 0), a gold nugget, a blue diamond, `size` world units square.
    static std::shared_ptr<engine::Sprite> Dirt(float size);
    static std::shared_ptr<engine::Sprite> Gold(float size);
    static std::shared_ptr<engine::Sprite> Diamond(float size);
    // `count` crack overlays, the first one clear.
    static std::vector<std::shared_ptr<engine::Sprite>> GemCracks(int count, float size);
    static std::shared_ptr<engine::Sprite> EmptyHole(float size);
};

}  // namespace Fizzmoor::DirtyDigger
