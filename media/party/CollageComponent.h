#pragma once

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// What a collage component's path names.
enum class CollageComponentType : int32_t {
    SessionThumbnail = 0,  // a session local id: the image is that session's 720p thumbnail
    CopycatPose = 1,       // an image file captured during a copy-the-pose game
};

// One picture offered to a collage.
struct CollageComponent {
    CollageComponentType type = CollageComponentType::SessionThumbnail;
    std::string path;
    // Higher means more worth showing.
    int32_t saliencyScore = 0;

    bool operator==(const CollageComponent&) const = default;
};

}  // namespace Fizzmoor::Common
