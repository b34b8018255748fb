/*
 * Creates its audio sources when the component is created and hands each scheduled clip to the
 * first idle one, so a request does not take over a source that is playing.
 */
#include "buildingblocks/kit/AudioSourceCollection.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <string>

namespace Rhythm {

void AudioSourceCollection::OnCreated() {
    for (int32_t i = 0; i < numOfAudioSources; ++i) {
        engine::GameObject& child = engine::GameObject::Create("AudioSource" + std::to_string(i), &gameObject());
        audioSources.emplace_back(&child.AddComponent<engine::AudioSource>());
    }
}

engine::AudioSource* AudioSourceCollection::FindAvailableAudioSource() const {
    // A negative numOfAudioSources is raised to 0 before the cast, which would otherwise turn -1
    // into a huge size and search the whole list.
    const size_t count = std::min(audioSources.size(), static_cast<size_t>(std::max(numOfAudioSources, 0)));
    for (size_t i = 0; i < count; ++i) {
        engine::AudioSource* source = audioSources[i].get();
        if (source && !source->isPlaying()) return source;
    }
    return nullptr;
}

void AudioSourceCollection::PlayScheduled(std::shared_ptr<engine::AudioClip> clip, double time) {
    engine::AudioSource* source = FindAvailableAudioSource();
    if (!source) {
        engine::LogError(kOutOfSourcesError);
        return;
    }
    source->SetClip(std::move(clip));
    source->PlayScheduled(time);
}

}  // namespace Rhythm
