#pragma once

#include "buildingblocks/kit/SceneLoader.h"

#include <memory>
#include <string>

namespace Rhythm {

// The kit's configuration asset. Only musicGameRootPathForRemote is read; the rest is carried.
struct BBConfig {
    std::shared_ptr<SceneLoader> sceneLoader;
    bool isInsideBB = false;
    bool enableDevMenu = false;
    std::string homeUISceneName;
    // Content-key root of the kit's audio and videos.
    std::string musicGameRootPathForRemote;
};

}  // namespace Rhythm
