#pragma once

#include "engine/core/Prefab.h"

// The scene data of the game instructions screen: the game's picture behind everything, a video
// panel (its picture comes from the video player) with left and right arrows, the page's note,
// the offline notice, and the play and close buttons wired to the GameInstructionsView handlers.
class GameInstructionsViewTemplate {
public:
    static engine::Prefab Make();
};
