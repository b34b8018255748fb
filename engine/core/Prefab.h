#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <optional>
#include <string>

namespace engine {

class GameObject;
class Scene;

// A template of a scene object: a name and a builder that adds components and children to a
// fresh root. Instantiating runs the builder with creation hooks held back, then runs OnCreated and
// OnActivated over the whole new subtree, as a scene load does.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
};

// Under `parent` (nullptr: a root of the active scene), at the template's own placement.
GameObject& Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
// At a world position and rotation.
GameObject& Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
// A root of `scene` (not necessarily the active one), so that what a scene's component makes is
// unloaded with that scene; at the given world position and rotation, or the template's own.
GameObject& Instantiate(const Prefab& prefab, Scene& scene, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation = std::nullopt);

}  // namespace engine
