#pragma once

#include "engine/core/Prefab.h"

namespace Fizzmoor::Common {

// The start-up road's scenes: "Splash" and "LoadingScene", which opens "PartyLanding" (the landing
// registers that one).
class LoadingScenes {
public:
    static constexpr const char* kSplash = "Splash";
    static constexpr const char* kLoadingScene = "LoadingScene";
    static constexpr const char* kPartyLanding = "PartyLanding";

    // Registers the two builders (once per process) and the scene loader's reset of the app state's
    // restart.
    static void Register();

    // The scene data: the loading screen and the login object.
    static engine::Prefab LoadingScreenTemplate();
    static engine::Prefab GameServiceLoginTemplate();
};

}  // namespace Fizzmoor::Common
