#pragma once

#include <cstdint>
#include <vector>

namespace Rhythm {

// Front of a low-latency audio player. No such player exists on this platform and `enabled` is
// never set, so ShouldUseNativeAudio() is false throughout; the handles name the player's
// sources by index. Main thread.
class NativeAudioManager {
public:
    // A source of the low-latency player.
    struct Source {
        int32_t index = 0;
        bool operator==(const Source&) const = default;
    };

    static constexpr int32_t backgroundMusicSourceIndex = 0;
    static inline int32_t nextSoundEffectAudioSourceIndex = 1;
    static inline const std::vector<int32_t> allSoundEffectAudioSourceIndexes{1, 2};
    static inline bool enabled = false;

    static void InitializeIfNeeded();
    static bool ShouldUseNativeAudio();
    static Source GetBackgroundMusicAudioSource();
    // Alternates between the effect sources: 2, 1, 2, 1, ... from the start.
    static Source GetAnySoundEffectAudioSource();
    static std::vector<Source> GetAllSoundEffectAudioSource();

    // Whether the player runs on this platform, and whether it was initialised.
    static bool IsPlatformSupported();
    static bool IsInitialized();
};

}  // namespace Rhythm
