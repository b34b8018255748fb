/*
 * Maps each body part to the pose nodes that make it up and to its hint text, and judges from
 * last-seen times whether the whole part is visible or missing. Both time checks go through
 * RequiredPoseNodeIndices, so changing a node list there changes detection as well. A value
 * outside the enum throws std::out_of_range.
 */
#include "landing/costumesetup/PlayerHintBodyPartExtensions.h"

#include "foundation/localisation/LocalizationExtensions.h"

#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

[[noreturn]] void Reject(BodyIndicatorBodyPart part) {
    throw std::out_of_range("bodyIndicatorBodyPart: " + std::to_string(static_cast<int32_t>(part)) +
                            " is not a body part");
}

}  // namespace

// The lists are static, so the returned reference stays valid after the call. Parts overlap: node
// 11 belongs to Hips, LeftLeg, Trunk and All, so one lost node can affect several parts.
const std::vector<int32_t>& PlayerHintBodyPartExtensions::RequiredPoseNodeIndices(BodyIndicatorBodyPart part) {
    static const std::vector<int32_t> head{0};
    static const std::vector<int32_t> chest{1};
    static const std::vector<int32_t> leftArm{5, 6, 7};
    static const std::vector<int32_t> rightArm{2, 3, 4};
    static const std::vector<int32_t> hips{11, 8};
    static const std::vector<int32_t> leftLeg{11, 12};
    static const std::vector<int32_t> rightLeg{8, 9};
    static const std::vector<int32_t> trunk{0, 1, 11, 8};
    static const std::vector<int32_t> all{0, 1, 5, 2, 6, 3, 7, 4, 11, 8, 12, 9};
    switch (part) {
        case BodyIndicatorBodyPart::Head: return head;
        case BodyIndicatorBodyPart::Chest: return chest;
        case BodyIndicatorBodyPart::LeftArm: return leftArm;
        case BodyIndicatorBodyPart::RightArm: return rightArm;
        case BodyIndicatorBodyPart::Hips: return hips;
        case BodyIndicatorBodyPart::LeftLeg: return leftLeg;
        case BodyIndicatorBodyPart::RightLeg: return rightLeg;
        case BodyIndicatorBodyPart::Trunk: return trunk;
        case BodyIndicatorBodyPart::All: return all;
    }
    // Reached only by a value cast from outside the enum, since each enumerator returns above.
    Reject(part);
}

const char* PlayerHintBodyPartExtensions::HintKey(BodyIndicatorBodyPart part) {
    switch (part) {
        case BodyIndicatorBodyPart::Head: return "view_costume_setup_body_hint_head";
        case BodyIndicatorBodyPart::Chest: return "view_costume_setup_body_hint_chest";
        case BodyIndicatorBodyPart::LeftArm: return "view_costume_setup_body_hint_left_arm";
        case BodyIndicatorBodyPart::RightArm: return "view_costume_setup_body_hint_right_arm";
        case BodyIndicatorBodyPart::Hips: return "view_costume_setup_body_hint_hips";
        case BodyIndicatorBodyPart::LeftLeg: return "view_costume_setup_body_hint_left_leg";
        case BodyIndicatorBodyPart::RightLeg: return "view_costume_setup_body_hint_right_leg";
        // The Trunk text is keyed to head and hips, although its node list also holds the Chest
        // node 1.
        case BodyIndicatorBodyPart::Trunk: return "view_costume_setup_body_hint_head_and_hips";
        case BodyIndicatorBodyPart::All: return "view_costume_setup_body_hint_body";
    }
    Reject(part);
}

std::string PlayerHintBodyPartExtensions::StringForHint(BodyIndicatorBodyPart part) {
    // Resolved first, so an invalid part throws before any table lookup.
    const char* key = HintKey(part);
    return LocalizationExtensions::GetTableString(kHintPrefixKey, LocalizationTableName::Main, {}) +
           LocalizationExtensions::GetTableString(key, LocalizationTableName::Main, {});
}

bool PlayerHintBodyPartExtensions::AllNodesDetectedWithinNSeconds(BodyIndicatorBodyPart part, float currentTime,
                                                                  const LastDetectedLookup& lookup, float seconds) {
    for (int32_t node : RequiredPoseNodeIndices(part)) {
        // A stamp of 0 means never seen and fails at once. The limit is inclusive: at time 10 with
        // seconds 0.5, a node last seen at 9.6 passes and one at 9.4 fails the whole part.
        float last = lookup.at(node);
        if (last == 0.0f || currentTime - last > seconds) return false;
    }
    return true;
}

// Not the negation of the check above: with one node fresh and another stale, both return false.
// This one holds only when every node is stale or was never seen.
bool PlayerHintBodyPartExtensions::AllNodesNotDetectedForNSeconds(BodyIndicatorBodyPart part, float currentTime,
                                                                  const LastDetectedLookup& lookup, float seconds) {
    for (int32_t node : RequiredPoseNodeIndices(part)) {
        // As above, the lookup must already hold an entry for each node of the part; the player
        // container seeds only the Trunk nodes.
        float last = lookup.at(node);
        if (last != 0.0f && currentTime - last <= seconds) return false;
    }
    return true;
}

}  // namespace Fizzmoor::Common
