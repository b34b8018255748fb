/*
 * Ties a component to its detector's beat event from creation to destruction, when the running
 * beat movement is cancelled too; without a detector nothing is subscribed.
 */
#include "buildingblocks/beatkit/AudioBeatBasedChanger.h"

#include "engine/base/Random.h"

namespace Rhythm {

void AudioBeatBasedChanger::OnCreated() {
    AudioBeatDetector* detector = audioBeatDetector.get();
    if (!detector) return;
    // A weak handle: a changer destroyed before its detector is not called.
    engine::Ref<AudioBeatBasedChanger> self(this);
    beatHandle_ = detector->OnBeat.Add([self] {
        if (AudioBeatBasedChanger* changer = self.get()) changer->OnBeat();
    });
}

void AudioBeatBasedChanger::StopBeatMovement() {
    if (movement_) movement_->Cancel();
    movement_.reset();
}

glm::vec4 AudioBeatBasedChanger::PickBeatColor(const std::vector<glm::vec4>& beatColors, int32_t& randomIndex) {
    if (beatColors.empty()) return glm::vec4(1.0f);
    // The draw is used directly as an index, so it must stay below size(): 0 to 2 for three
    // colours. An empty list leaves randomIndex untouched.
    randomIndex = engine::Random::Range(0, static_cast<int>(beatColors.size()));
    return beatColors[static_cast<size_t>(randomIndex)];
}

void AudioBeatBasedChanger::OnDestroyed() {
    StopBeatMovement();
    if (AudioBeatDetector* detector = audioBeatDetector.get()) detector->OnBeat.Remove(beatHandle_);
}

}  // namespace Rhythm
