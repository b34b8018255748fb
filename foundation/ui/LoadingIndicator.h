#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ProceduralImage.h"

#include <vector>

// A spinner: from start, its procedural image's fill sweeps 0 -> 1 -> 0 ... (2 s each way, in-out
// sine) while the image turns clockwise once a second. The tweens end with the object.
class LoadingIndicator : public engine::Component {
public:
    engine::Ref<engine::ui::ProceduralImage> image;
    std::vector<engine::TweenPtr> tweens;

    void StartLoading() {}

    void OnStarted() override;
    void OnDestroyed() override;
};
