#pragma once

#include <memory>
#include <vector>

namespace engine {
class Sprite;
class Texture;
}  // namespace engine

namespace Fizzmoor::RezOzovida {

// The block pictures drawn in code: an ice tile whose cracks grow from picture to picture, ordered
// from intact to most broken, as the block's picture-by-damage table expects. Main thread (the
// textures upload at their first draw).
class IceSprites {
public:
    // Texture pixels along each side of a picture.
    static constexpr int kPixels = 64;

    // `count` pictures (at least 1) of `worldSize` world units square; the same pictures every call.
    static std::vector<std::shared_ptr<engine::Sprite>> Make(int count, float worldSize);

    // The picture with `crackLevel` of `levels` - 1 crack stages drawn in (0 is intact).
    static std::shared_ptr<engine::Texture> DrawTexture(int crackLevel, int levels);
};

}  // namespace Fizzmoor::RezOzovida
