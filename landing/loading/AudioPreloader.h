#pragma once

#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "landing/loading/AssetLoader.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// Fetches one sound by asset reference for the audio source on its own object; when the source
// plays on wake, plays it once and then gives the sound back to the content system, clearing the
// source's clip so that nothing plays released audio. Main thread.
class AudioPreloader : public engine::Component {
public:
    // Scene data: the sound's content key.
    std::string audioRef;
    AssetLoader assetLoader;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> audioClip;

    void OnCreated() override;

private:
    void HandleLoaded(const engine::AssetHandle& handle);
    engine::Task<void> PlayOnceAndRelease();
};

}  // namespace Fizzmoor::Common
