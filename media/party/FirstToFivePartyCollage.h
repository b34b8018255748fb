#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

// The picture collage of the current party match. Main thread.
class FirstToFivePartyCollage {
public:
    enum class CollageComponentType : int32_t { SessionThumbnail = 0, CopycatPose = 1 };

    virtual ~FirstToFivePartyCollage() = default;

    // Appends a picture; a higher saliency score weighs more in the layout.
    virtual void AddImage(CollageComponentType type, const std::string& path, int saliencyScore) = 0;

    // The match's collage, or nullptr when none is set (pictures are then dropped).
    static FirstToFivePartyCollage* Current();
    static void SetCurrent(std::shared_ptr<FirstToFivePartyCollage> collage);
};

}  // namespace Fizzmoor::Common
