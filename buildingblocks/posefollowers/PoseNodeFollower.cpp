/*
 * Turns a target point into a rigid-body velocity once a frame. OnStarted fetches the body and, if
 * asked to, resolves the node to follow through FindInputNodeGO; OnFrame then reshapes that node's
 * position and steers toward it. The damping state in velocity carries over from frame to frame
 * and stays untouched while there is no input node.
 */
#include "buildingblocks/posefollowers/PoseNodeFollower.h"

#include "buildingblocks/followers/PoseFollower.h"

#include "engine/base/Log.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/PlayerExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Fizzmoor::Common {

namespace {

const char* KeyName(CustomLabel::Key key) {
    static const char* const names[] = {"Player1",  "Player2",  "Nose",      "Chest",     "RightShoulder", "LeftShoulder",
                                        "RightElbow", "LeftElbow", "RightWrist", "LeftWrist", "RightHip",      "LeftHip",
                                        "RightKnee", "LeftKnee", "RightAnkle", "LeftAnkle", "RightEye",      "LeftEye",
                                        "RightEar",  "LeftEar",  "RightHand",  "LeftHand"};
    const int index = static_cast<int>(key);
    // The key's number is the index into names, so a new key needs its name at the same place and
    // a higher limit here.
    return index >= 0 && index < 22 ? names[index] : "Unknown";
}

// The first active object in the hierarchy of `root` (itself included) named `name` whose label
// has `key`.
engine::GameObject* FindLabelled(engine::GameObject& root, CustomLabel::Key key, const std::string& name) {
    // Depth first, parent before children, so a match higher on a branch hides those below it.
    if (root.activeInHierarchy() && root.name() == name) {
        if (const CustomLabel* label = root.GetComponent<CustomLabel>(); label && label->HasLabel(key)) return &root;
    }
    for (engine::Transform* child : root.transform().children()) {
        if (engine::GameObject* found = FindLabelled(child->gameObject(), key, name)) return found;
    }
    return nullptr;
}

}  // namespace

float PoseNodeFollower::Snap(float v, float grid) {
    // 1.25 on a grid of 0.5 is 2.5 steps, which rounds to 2 and gives 1.0. The grid must not be 0,
    // which would yield NaN.
    return static_cast<float>(std::nearbyint(static_cast<double>(v) / grid) * grid);  // nearbyint: halves to even
}

void PoseNodeFollower::FindInputNodeGO(Agent playerAgent, CustomLabel::Key nodeLabel) {
    PoseFollower* follower = nullptr;
    const int index = PlayerExtensions::Index(playerAgent);
    for (PoseFollower* candidate : engine::FindObjectsOfType<PoseFollower>(true)) {
        if (candidate->poseIndex == index) {
            follower = candidate;
            break;
        }
    }
    if (!follower) {
        engine::LogError(kNoPoseFollowerError);
        return;
    }
    engine::GameObject* found = nullptr;
    // Hands are searched by object name and label below the follower; Player1 and Player2 name no
    // body point, so they fall through to the error.
    if (nodeLabel == CustomLabel::Key::RightHand || nodeLabel == CustomLabel::Key::LeftHand) {
        found = FindLabelled(follower->gameObject(), nodeLabel, kHandTargetName);
    } else if (nodeLabel != CustomLabel::Key::Player1 && nodeLabel != CustomLabel::Key::Player2) {
        found = follower->GetPoseNodeObject(nodeLabel);
    }
    if (!found) {
        engine::LogError(fmt::format(fmt::runtime(kNoInputNodeError), KeyName(nodeLabel)));
        return;
    }
    // Reached on success only; after either error inputNodeGO keeps its earlier value.
    inputNodeGO = found;
}

void PoseNodeFollower::OnStarted() {
    mRigidBody = gameObject().GetComponent<engine::Rigidbody2D>();
    if (automaticallyFindInputNode) FindInputNodeGO(player, key);
}

void PoseNodeFollower::OnFrame() {
    engine::GameObject* input = inputNodeGO.get();
    if (!input) return;
    glm::vec3 p = input->transform().position();
    // The order matters: the bounds apply to the unflipped position, and the grid comes last so
    // that the final target lies on it.
    if (setBoundary) p = glm::clamp(p, minBoundary, maxBoundary);
    if (flipY) p.y = 10.8f - p.y;
    if (flipX) p.x = -p.x;
    if (remapper) p = p * distanceMultiplier + offset;
    if (snapToGrid) p = {Snap(p.x, gridSize), Snap(p.y, gridSize), Snap(p.z, gridSize)};

    const glm::vec3 position = transform().position();
    const float dt = engine::Time::deltaTime();
    // Called for the velocity it updates; the body, not this code, moves the object.
    engine::SmoothDamp(position.x, p.x, velocity.x, dampingTimeWindow, dt);
    engine::SmoothDamp(position.y, p.y, velocity.y, dampingTimeWindow, dt);
    engine::SmoothDamp(position.z, p.z, velocity.z, dampingTimeWindow, dt);
    // Limits the stored value too, so the next frame's damping starts from the limited speed.
    if (setMaxYMagnitude) velocity.y = std::clamp(velocity.y, -maxYMagnitude, maxYMagnitude);
    if (engine::Rigidbody2D* body = mRigidBody.get()) {
        const glm::vec2 current = body->velocity();
        body->SetVelocity({freezeX ? current.x : velocity.x, freezeY ? current.y : velocity.y});
    }
}

}  // namespace Fizzmoor::Common
