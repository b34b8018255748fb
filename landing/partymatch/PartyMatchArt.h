#pragma once

#include "engine/core/Prefab.h"
#include "foundation/analytics/ActivityBase.h"

namespace Fizzmoor::Common {

// Scene content of the party match: the manager with its drawn screens (placement instruction,
// costume setup with silhouettes and costume collections, safety warning, box pick, round summary
// and winner screen), the games' box icons, and the landing's camera input for the match (the
// players' picture, their poses, and the costume pieces drawn over the picture). Main thread.
class PartyMatchArt {
public:
    // The quick match's view manager.
    static engine::Prefab Manager();
    // The camera input the match switches on: inactive until then.
    static engine::Prefab CameraInput();
    // A game's icon for the boxes: its emblem colour and name.
    static engine::Prefab GameIcon(const ActivityBase& game);

    static engine::Prefab RootView();
    static engine::Prefab PlacementInstruction();
    static engine::Prefab CostumeSetup();
    static engine::Prefab SetupTips();
    static engine::Prefab SafetyWarning();
    static engine::Prefab BoxPick();
    static engine::Prefab Summary();
};

}  // namespace Fizzmoor::Common
