#pragma once

#include "landing/costumesetup/BodyIndicatorBodyPart.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Node groups, hint texts and the two timing tests of the costume setup's body parts.
class PlayerHintBodyPartExtensions {
public:
    using LastDetectedLookup = std::map<int32_t, float>;

    static constexpr const char* kHintPrefixKey = "view_costume_setup_body_hint_prefix";

    // The pose-node indices of the part; the same vector on every call. Throws
    // std::out_of_range naming "bodyIndicatorBodyPart" for a value outside the enum.
    static const std::vector<int32_t>& RequiredPoseNodeIndices(BodyIndicatorBodyPart bodyIndicatorBodyPart);
    // The key of the part's hint text; throws as above.
    static const char* HintKey(BodyIndicatorBodyPart bodyIndicatorBodyPart);
    // The localised prefix followed directly by the part's localised text.
    static std::string StringForHint(BodyIndicatorBodyPart bodyIndicatorBodyPart);

    // Every node of the part has a time other than 0 and was seen at most `seconds` ago. The
    // lookup must hold every node of the part (std::out_of_range otherwise).
    static bool AllNodesDetectedWithinNSeconds(BodyIndicatorBodyPart part, float currentTime,
                                               const LastDetectedLookup& lastDetectedTimeLookup, float seconds);
    // Every node of the part has time 0 or was last seen more than `seconds` ago.
    static bool AllNodesNotDetectedForNSeconds(BodyIndicatorBodyPart part, float currentTime,
                                               const LastDetectedLookup& lastDetectedTimeLookup, float seconds);
};

}  // namespace Fizzmoor::Common
