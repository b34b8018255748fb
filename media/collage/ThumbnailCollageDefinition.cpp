/*
 * Collects the local image paths of a collage's components. Each component contributes one task,
 * whether its path needs a lookup or is already known, and all tasks are awaited together. Results
 * without a path are then dropped, so the list can be shorter than the component list.
 */
#include "media/collage/ThumbnailCollageDefinition.h"

#include "engine/async/Task.h"
#include "media/sessionfiles/PartyFileManager.h"

#include <optional>

namespace Fizzmoor::Common {
namespace {

// Wraps a known path as a task so it can join the real lookups; taking it by value keeps the
// string in the coroutine's own frame.
engine::Task<std::optional<std::string>> Ready(std::optional<std::string> path) { co_return path; }

}  // namespace

engine::Task<std::vector<std::string>> ThumbnailCollageDefinition::GetLocalImagePathsFromComponents() const {
    std::vector<engine::Task<std::optional<std::string>>> lookups;
    for (const CollageComponent& component : components_) {
        switch (component.type) {
            case CollageComponentType::SessionThumbnail:
                lookups.push_back(
                    PartyFileManager::instance().GetSessionVideoThumbnail(component.path, SceneRecorder::Quality::P720));
                break;
            case CollageComponentType::CopycatPose: lookups.push_back(Ready(component.path)); break;
            // Other component types still add a task, but its empty result is filtered out below.
            default: lookups.push_back(Ready(std::nullopt)); break;
        }
    }
    std::vector<std::optional<std::string>> found = co_await engine::WhenAll(std::move(lookups));
    std::vector<std::string> paths;
    for (auto& path : found) {
        if (path) paths.push_back(std::move(*path));
    }
    co_return paths;
}

}  // namespace Fizzmoor::Common
