/*
 * Swaps a player's two small hammers for the big one and back. The isMerged flag decides which
 * pictures show, and UpdateHammer has to follow each change of it. Hiding touches only the
 * picture, so the small hammers keep watching the hands and can report when they part.
 */
#include "minigames/zezovizo/PlayerHammers.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"

namespace Fizzmoor::NailedIt {

void PlayerHammers::OnCreated() {
    if (!config) config = std::make_shared<NailedItGameConfig>();
    UpdateHammer();
    if (!config->enableMergeHammers) return;
    for (const auto& ref : hammers) {
        SingleHammerBehaviour* hammer = ref.get();
        if (!hammer) continue;
        hammer->onBeginMerge.Add([self = engine::Ref<PlayerHammers>(this)] {
            if (self) self->HandleOnBeginMerge();
        });
        hammer->onCancelMerge.Add([self = engine::Ref<PlayerHammers>(this)] {
            if (self) self->HandleOnCancelMerge();
        });
    }
}

void PlayerHammers::ActivateForPlayer(int playerIndex) {
    for (const auto& ref : hammers) {
        if (SingleHammerBehaviour* hammer = ref.get()) {
            hammer->TeleportToInputNode();
            hammer->ActivateHands(playerIndex);
        }
    }
}

void PlayerHammers::UpdateHammer() {
    for (const auto& ref : hammers) {
        if (SingleHammerBehaviour* hammer = ref.get()) hammer->Toggle(!isMerged);
    }
    if (MergedHammerBehaviour* merged = mergedHammer.get()) merged->Toggle(isMerged);
}

void PlayerHammers::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* source = audioSource.get(); source && clip) source->PlayOneShot(clip);
}

void PlayerHammers::HandleOnBeginMerge() {
    // Each of the two hands can report the same merge; the second report ends here, so sound and
    // timer start once.
    if (isMerged) return;
    PlayOnce(config->hammerMergeSfx);
    isMerged = true;
    UpdateHammer();
    if (config->mergingBehaviour == MergingBehaviour::Time) {
        DelayUnmergeHammer(config->superHammerDuration).Forget("PlayerHammers.DelayUnmergeHammer");
    }
}

void PlayerHammers::HandleOnCancelMerge() {
    if (!isMerged) return;
    PlayOnce(config->hammerUnmergeSfx);
    isMerged = false;
    UpdateHammer();
}

engine::Task<void> PlayerHammers::DelayUnmergeHammer(double timeDelay) {
    // The wait is tied to this component's destruction, so that the lines after it do not run on
    // an object that is gone.
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    isMerged = false;
    UpdateHammer();
}

}  // namespace Fizzmoor::NailedIt
