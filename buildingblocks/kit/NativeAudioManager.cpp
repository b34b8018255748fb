/*
 * Answers whether a low-latency audio player may be used and hands out handles that are plain
 * source indexes. As the platform check returns false, InitializeIfNeeded leaves the initialized
 * flag unset, even with enabled set to true.
 */
#include "buildingblocks/kit/NativeAudioManager.h"

namespace Rhythm {
namespace {
bool initialized = false;
}

bool NativeAudioManager::IsPlatformSupported() { return false; }
bool NativeAudioManager::IsInitialized() { return initialized; }

bool NativeAudioManager::ShouldUseNativeAudio() { return IsPlatformSupported() && enabled; }

void NativeAudioManager::InitializeIfNeeded() {
    if (ShouldUseNativeAudio()) initialized = true;
}

NativeAudioManager::Source NativeAudioManager::GetBackgroundMusicAudioSource() {
    return Source{backgroundMusicSourceIndex};
}

NativeAudioManager::Source NativeAudioManager::GetAnySoundEffectAudioSource() {
    // The index moves on before it is returned, so from the starting value 1 the first call gives
    // 2.
    nextSoundEffectAudioSourceIndex = nextSoundEffectAudioSourceIndex == 1 ? 2 : 1;
    return Source{nextSoundEffectAudioSourceIndex};
}

std::vector<NativeAudioManager::Source> NativeAudioManager::GetAllSoundEffectAudioSource() {
    std::vector<Source> sources;
    for (int32_t index : allSoundEffectAudioSourceIndexes) sources.push_back(Source{index});
    return sources;
}

}  // namespace Rhythm
