/*
 * Loads a sound when the component is created and gives it to the audio source once it arrives.
 * OnCreated starts the load and hooks HandleLoaded to its completion; a source that plays on wake
 * is then started, and PlayOnceAndRelease waits for the end before giving the sound back.
 */
#include "landing/loading/AudioPreloader.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void AudioPreloader::OnCreated() {
    assetLoader.LoadReference(audioRef);
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    AssetLoaderReference* entry = assetLoader.FindReference(audioRef);
    if (!entry) return;
    // The load can outlast this component, so the callback checks the reference before using it.
    engine::Ref<AudioPreloader> self(this);
    entry->handle.OnCompleted([self](const engine::AssetHandle& handle) {
        if (self) self->HandleLoaded(handle);
    });
}

void AudioPreloader::HandleLoaded(const engine::AssetHandle& handle) {
    if (handle.Status() != engine::OperationStatus::Succeeded) return;
    const auto* clip = handle.GetResult<std::shared_ptr<engine::AudioClip>>();
    if (!clip || !*clip) return;
    audioClip = *clip;
    if (!audioSource) return;
    audioSource->SetClip(audioClip);
    // Otherwise the clip stays set and loaded, because the release is only started here.
    if (audioSource->isActiveAndEnabled() && audioSource->playOnAwake()) {
        audioSource->Play();
        PlayOnceAndRelease().Forget("AudioPreloader");
    }
}

engine::Task<void> AudioPreloader::PlayOnceAndRelease() {
    // Raw capture: the wait ends cancelled with this component.
    co_await engine::WaitUntil([this] { return !audioSource || !audioSource->isPlaying(); }, destroyCancellationToken());
    assetLoader.ReleaseAllReferences();
    // The sound went back to the content system: no source may keep playing it.
    if (audioSource && audioSource->clip() == audioClip) audioSource->SetClip(nullptr);
    // Comes last because the comparison above needs the clip.
    audioClip.reset();
}

}  // namespace Fizzmoor::Common
