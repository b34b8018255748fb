#pragma once

namespace Lumo {

enum class FingerState { None = 0, Open = 1, Closed = 2 };

// The open or closed state of each finger.
struct HandState {
    FingerState thumb = FingerState::None;
    FingerState indexFinger = FingerState::None;
    FingerState middleFinger = FingerState::None;
    FingerState ringFinger = FingerState::None;
    FingerState pinky = FingerState::None;

    // True when every finger that is not None in target has the same state here.
    bool SatisfiesTarget(const HandState& target) const {
        const auto matches = [](FingerState mine, FingerState wanted) { return wanted == FingerState::None || mine == wanted; };
        return matches(thumb, target.thumb) && matches(indexFinger, target.indexFinger) && matches(middleFinger, target.middleFinger) &&
               matches(ringFinger, target.ringFinger) && matches(pinky, target.pinky);
    }

    bool operator==(const HandState&) const = default;
};

}  // namespace Lumo
