#pragma once

#include "buildingblocks/posecompare/Level.h"

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Texture;
}  // namespace engine

namespace Lumo {
class Pose;
}

namespace Fizzmoor::CopyCat {

// The bundled coach poses of the pose-copy games and their pictures. A pose is given by its arm
// angles on a standing body (the body model of the bundled recordings: 0 an arm hanging down,
// pi straight up, outward; the elbow adds its bend to the forearm).
class CopyCatPoseBook {
public:
    struct ArmPose {
        const char* name;
        float rightArm;
        float rightElbow;
        float leftArm;
        float leftElbow;
    };

    // Arms up, Y, T, strong man, right arm up and left out, a crown of arms over the head.
    static const std::vector<ArmPose>& Poses();
    // Three levels of two rounds: [arms up, Y], [T, strong man], [right up, crown].
    static const std::vector<std::vector<int>>& LevelPoseIndexes();
    // The body's 18 key points in inches, y up, node order of Lumo::Pose.
    static std::array<glm::vec2, 18> Skeleton(const ArmPose& pose);
    // Node weights of the bundled poses: head, shoulders, arms and hips count, the chest, the
    // legs and the face's side points do not (a family room's camera often cuts the feet off).
    static std::array<float, 18> Weights();
    // The levels of the bundled game, each round with its coach pose and hint picture.
    static std::vector<Fizzmoor::Common::Level> Levels();
    // A tracked pose of the body model in the recordings' pixels (256 x 144 frame, 1.7 pixels per
    // inch, feet on row 134) with its chest column at `homeX`.
    static Lumo::Pose TrackedPose(const ArmPose& pose, float homeX);
    // The hint card: the pose as a stick figure on a white card.
    static std::shared_ptr<engine::Texture> DrawHint(const ArmPose& pose);
    // The on-screen camera.
    static std::shared_ptr<engine::Texture> DrawCamera();
};

}  // namespace Fizzmoor::CopyCat
