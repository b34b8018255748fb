/*
 * Checks both scores every frame and ends spawning on both sides; a missing scoreboard counts as
 * 0.
 */
#include "minigames/common/PingPongEndGame.h"

namespace Fizzmoor::Common {

void PingPongEndGame::OnFrame() {
    const int left = leftScoreboard ? leftScoreboard->score() : 0;
    const int right = rightScoreboard ? rightScoreboard->score() : 0;
    // At 5 to 5 play goes on; a sixth point ends it.
    if (left <= kEndScore && right <= kEndScore) return;
    if (SpawnManager* spawner = leftBallSpawner.get()) spawner->EndSpawning();
    if (SpawnManager* spawner = rightBallSpawner.get()) spawner->EndSpawning();
}

}  // namespace Fizzmoor::Common
