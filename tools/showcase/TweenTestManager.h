#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// A developer test scene's one component: each press of the "a" key plays one movement of
// testObject, from its place shifted by (300, 300, 0) back to its place over 1 s (a relative
// from-tween of the world position, the tween library's default ease). Main thread.
class TweenTestManager : public engine::Component {
public:
    static constexpr const char* kSceneName = "TweenTest";

    engine::Ref<engine::GameObject> testObject;

    void OnFrame() override;
    void Animate1();

    // The scene: a camera-less square to move and this manager.
    static void Register();
};

}  // namespace Fizzmoor::Common
