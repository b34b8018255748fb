#pragma once

#include "media/party/CollageComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The collage pictures of the running party match: the game runtime adds each mini-game's session
// thumbnail when the game ends; the match flow resets it when a new match's setup begins. Lives
// for the process (made empty, with a random identifier, at first use); nothing of it is stored.
// Main thread only.
class FirstToFivePartyCollage {
public:
    using CollageComponentType = Fizzmoor::Common::CollageComponentType;

    // Appends a component.
    static void AddImage(CollageComponentType type, const std::string& imagePath, int32_t saliencyScore);
    // A new list of the components, highest weight first; equal weights in the order added.
    static std::vector<CollageComponent> GetThumbnailComponents();
    // The current identifier, 36 characters, hyphenated, lower case.
    static std::string GetCurrentCollageGuid();
    // Where the next captured collage image goes: an ad-hoc capture named after the identifier,
    // 720p, index = the number of components, overlays included; in Upload while session saving is
    // on, else in Temp. Touches nothing on disk.
    static std::string GetFilePathForNextImage();
    // With deleteExistingImages, deletes the file of every CopycatPose component (a missing one is
    // no error; session thumbnails stay); then empties the list and draws a new identifier. A
    // delete that fails throws to the caller, and the list and identifier stay as they were.
    static void Reset(bool deleteExistingImages);
};

}  // namespace Fizzmoor::Common
