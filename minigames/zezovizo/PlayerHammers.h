#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/zezovizo/MergedHammerBehaviour.h"
#include "minigames/zezovizo/NailedItGameConfig.h"
#include "minigames/zezovizo/SingleHammerBehaviour.h"

#include <memory>
#include <vector>

namespace engine {
class AudioSource;
}

namespace Fizzmoor::NailedIt {

// One player's hammers: the two one-hand hammers and the merged two-hand hammer that replaces
// them while the hands are held together (when merging is on). Main thread.
class PlayerHammers : public engine::Component {
public:
    using MergingBehaviour = HammerMergingBehaviour;

    std::vector<engine::Ref<SingleHammerBehaviour>> hammers;
    engine::Ref<MergedHammerBehaviour> mergedHammer;
    std::shared_ptr<const NailedItGameConfig> config;
    engine::Ref<engine::AudioSource> audioSource;
    bool isMerged = false;

    void OnCreated() override;
    // Each one-hand hammer jumps to its hand and is switched on, held to the player's half.
    void ActivateForPlayer(int playerIndex);
    void UpdateHammer();
    void HandleOnBeginMerge();
    void HandleOnCancelMerge();
    engine::Task<void> DelayUnmergeHammer(double timeDelay);

private:
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

}  // namespace Fizzmoor::NailedIt
