#pragma once

#include "engine/async/Task.h"

#include <string>

namespace Rhythm {

// A data asset that loads the kit's scenes; rhythm scenes supply their own.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    virtual engine::Task<void> LoadSceneAsync(std::string sceneName) = 0;
    virtual engine::Task<void> ReloadSceneAsync() = 0;
};

}  // namespace Rhythm
