#pragma once

#include "engine/core/Prefab.h"

namespace Fizzmoor::Common {

// The start-up road's scenes: "Splash", "LoadingScene" and, until the landing screens exist,
// the "PartyLanding" placeholder that the loading scene opens.
class LoadingScenes {
public:
    static constexpr const char* kSplash = "Splash";
    static constexpr const char* kLoadingScene = "LoadingScene";
    static constexpr const char* kPartyLanding = "PartyLanding";
    static constexpr const char* kPlaceholderShown = "PartyLanding: landing placeholder shown";

    // Registers the three builders (once per process).
    static void Register();

    // The scene data: the loading screen and the login object.
    static engine::Prefab LoadingScreenTemplate();
    static engine::Prefab GameServiceLoginTemplate();
};

}  // namespace Fizzmoor::Common
