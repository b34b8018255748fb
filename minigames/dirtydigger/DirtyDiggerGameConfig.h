#pragma once

#include "minigames/dirtydigger/InteractableBlockDefinition.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class Sprite;
}  // namespace engine

namespace Fizzmoor::DirtyDigger {

// The digging race's tuning.
struct DirtyDiggerGameConfig {
    // Seconds of the countdown.
    int32_t gameDuration = 60;
    // Size of the upward jump impulse.
    float jumpForceMultiplier = 2.0f;
    // Least seconds between two jumps of a player, and between two hits on one block.
    float jumpCooldown = 0.84f;
    // Players handed to the score controllers; at most 2.
    int32_t numberOfPlayers = 2;
    // Hits (or breaks) that make one row; at least 1.
    int32_t blocksPerRow = 2;
    // A breakable block's look per damage stage; the count is the hits a block takes.
    std::vector<std::shared_ptr<engine::Sprite>> stages;
    // Look of a broken interactable block.
    std::shared_ptr<engine::Sprite> brokenTintSprite;
    std::vector<InteractableBlockDefinition> interactableBlocks;
    // Damage looks of interactable blocks.
    std::vector<std::shared_ptr<engine::Sprite>> interactableBlockStages;
    // Played once at the end.
    std::shared_ptr<engine::AudioClip> endGame;
};

}  // namespace Fizzmoor::DirtyDigger
