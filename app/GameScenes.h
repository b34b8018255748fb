#pragma once

#include "app/AppOptions.h"

namespace app {

// Registers the scenes of the game road by name and hands the command line's body-tracking input
// (--poses, --video) to the scenes that track bodies. Before the engine starts.
void RegisterGameScenes(const AppOptions& options);

}  // namespace app
