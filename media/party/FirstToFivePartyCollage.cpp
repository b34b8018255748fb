/*
 * Keeps one process-wide list of collage pictures together with a random identifier for the
 * current collage. AddImage grows the list, GetThumbnailComponents hands out a sorted copy, and
 * GetFilePathForNextImage builds a file name from the identifier and the list's length. Reset ends
 * the round: it deletes files if asked, and then clears the list and draws a new identifier.
 */
#include "media/party/FirstToFivePartyCollage.h"

#include "engine/base/Guid.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "media/sessionfiles/PartyFileManager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

struct Registry {
    std::vector<CollageComponent> components;
    std::string currentGuid = engine::NewGuid();
};

// The function-local static is built at the first call, so the identifier is not drawn during
// static initialization.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void FirstToFivePartyCollage::AddImage(CollageComponentType type, const std::string& imagePath, int32_t saliencyScore) {
    TheRegistry().components.push_back(CollageComponent{type, imagePath, saliencyScore});
}

std::vector<CollageComponent> FirstToFivePartyCollage::GetThumbnailComponents() {
    std::vector<CollageComponent> sorted = TheRegistry().components;
    // The stable sort keeps ties in insertion order: scores 1, 5, 5 come out as the second, the
    // third and then the first picture.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CollageComponent& a, const CollageComponent& b) {
        return a.saliencyScore > b.saliencyScore;
    });
    return sorted;
}

std::string FirstToFivePartyCollage::GetCurrentCollageGuid() { return TheRegistry().currentGuid; }

std::string FirstToFivePartyCollage::GetFilePathForNextImage() {
    const auto location = PlayerPrefsStore::saveSession() ? SessionFileManager::Location::Upload
                                                          : SessionFileManager::Location::Temp;
    // The index grows only through AddImage, so two calls without an add between them give the
    // same path. With three components the next index is 3.
    return PartyFileManager::instance().GetLocalSessionAdhocCapturePath(
        GetCurrentCollageGuid(), SceneRecorder::Quality::P720, location,
        static_cast<int>(TheRegistry().components.size()), true);
}

void FirstToFivePartyCollage::Reset(bool deleteExistingImages) {
    Registry& registry = TheRegistry();
    if (deleteExistingImages) {
        // Deletion comes before the list and identifier change, so a throw leaves both for another
        // Reset, which passes over the files already gone.
        for (const CollageComponent& component : registry.components) {
            if (component.type != CollageComponentType::CopycatPose) continue;
            const std::filesystem::path path(component.path);
            // Only picture files are ours to delete; a folder under that name is an error.
            if (std::filesystem::is_directory(path)) {
                throw std::runtime_error("FirstToFivePartyCollage: not a picture file: " + component.path);
            }
            std::filesystem::remove(path);  // throws filesystem_error; a missing file is no error
        }
    }
    registry.components.clear();
    registry.currentGuid = engine::NewGuid();
}

}  // namespace Fizzmoor::Common
