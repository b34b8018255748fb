#include "engine/render/TextureIds.h"

#include <unordered_map>

namespace engine {
namespace {

struct Registry {
    uint64_t next = 1;
    std::unordered_map<const Texture*, std::pair<uint64_t, std::weak_ptr<Texture>>> byTexture;
    std::unordered_map<uint64_t, std::weak_ptr<Texture>> byId;

    // Drops entries of released textures once in a while so the maps do not grow without bound.
    void Prune() {
        for (auto it = byId.begin(); it != byId.end();) it = it->second.expired() ? byId.erase(it) : std::next(it);
        for (auto it = byTexture.begin(); it != byTexture.end();) {
            it = it->second.second.expired() ? byTexture.erase(it) : std::next(it);
        }
    }
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

uint64_t TextureIds::IdOf(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    Registry& registry = Get();
    auto found = registry.byTexture.find(texture.get());
    // The same address may belong to a newer texture after the old one was released.
    if (found != registry.byTexture.end() && !found->second.second.expired() &&
        found->second.second.lock() == texture) {
        return found->second.first;
    }
    if (registry.next % 256 == 0) registry.Prune();
    const uint64_t id = registry.next++;
    registry.byTexture[texture.get()] = {id, texture};
    registry.byId[id] = texture;
    return id;
}

std::shared_ptr<Texture> TextureIds::Find(uint64_t id) {
    Registry& registry = Get();
    auto found = registry.byId.find(id);
    return found == registry.byId.end() ? nullptr : found->second.lock();
}

}  // namespace engine
