/*
 * Keeps the process-wide 2D settings in one object made at first use, with the layer test and the
 * order-free pair keys that the contact filter looks up.
 */
#include "engine/physics2d/Physics2DSettings.h"

#include <algorithm>

namespace engine {

Physics2DSettings& Physics2DSettings::Get() {
    static Physics2DSettings settings;
    return settings;
}

uint64_t Physics2DSettings::PairKey(int id1, int id2) {
    auto low = static_cast<uint32_t>(std::min(id1, id2));
    auto high = static_cast<uint32_t>(std::max(id1, id2));
    return (static_cast<uint64_t>(low) << 32) | high;
}

bool Physics2DSettings::LayersCollide(int layer1, int layer2) const {
    // Out-of-range layers collide, which also keeps the index and the shift below 32.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return true;
    return (collisionMasks[static_cast<size_t>(layer1)] >> layer2) & 1u;
}

void Physics2DSettings::ForgetCollider(int id) {
    if (ignoredPairs.empty()) return;
    auto id32 = static_cast<uint64_t>(static_cast<uint32_t>(id));
    std::erase_if(ignoredPairs, [id32](uint64_t key) { return (key >> 32) == id32 || (key & 0xffffffffu) == id32; });
}

}  // namespace engine
