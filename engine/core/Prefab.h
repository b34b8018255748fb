#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string>

namespace engine {

class GameObject;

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

}  // namespace engine
