#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// The six stages the loading bar names, in order of progress.
enum class LoadingStep : int32_t {
    CleaningUp = 0,
    InvitingGuests = 1,
    AwaitingRsvp = 2,
    FindingCaterers = 3,
    PuttingUpDecorations = 4,
    StartingTheParty = 5,
};

}  // namespace Fizzmoor::Common
