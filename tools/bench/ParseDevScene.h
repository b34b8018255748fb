#pragma once

#include "engine/core/Scene.h"

namespace Fizzmoor::Common {

// The developer test bench as a scene of its own ("ParseDevScene"): a main camera with its audio
// listener over a small backdrop (what a bench recording shows), the log panel, one button per
// handler, the purge question, the camera preview and the video player. Nothing in the game
// loads it.
class ParseDevScene {
public:
    static constexpr const char* kSceneName = "ParseDevScene";
    static void Build(engine::Scene& scene);
    static void Register();
};

}  // namespace Fizzmoor::Common
