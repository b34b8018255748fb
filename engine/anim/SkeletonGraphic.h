#pragma once

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

// A skeleton animated in the UI: each bone drives the descendant object of the same name (its
// local position, rotation about the view axis and scale), so the bone's pictures are ordinary
// UI images under it. The animation state advances by the scaled frame time in OnFrame and the
// pose is written in OnLateFrame. Without skeleton data it does nothing. Main thread.
class SkeletonGraphic : public Component {
public:
    std::shared_ptr<const SkeletonData> skeletonDataAsset;
    // Set on track 0 when the skeleton is made (when it names an animation of the data).
    std::string startingAnimation;
    bool startingLoop = false;
    float timeScale = 1.0f;

    // Made from the data on first use; null without data.
    Skeleton* skeleton();
    AnimationState* animationState();
    // Makes the skeleton and state afresh from the data (no-op without data unless `overwrite`).
    void Initialize(bool overwrite);

    void OnCreated() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    void WritePose();

    std::optional<Skeleton> skeleton_;
    std::optional<AnimationState> state_;
};

}  // namespace engine
