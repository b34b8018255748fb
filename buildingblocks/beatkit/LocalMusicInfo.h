#pragma once

#include "buildingblocks/beatkit/MusicInfo.h"

namespace Rhythm {

// A song whose audio ships with the app.
class LocalMusicInfo : public MusicInfo {
public:
    std::shared_ptr<engine::AudioClip> localAudioClip;

    // Completes at once with localAudioClip.
    engine::Task<std::shared_ptr<engine::AudioClip>> GetMusic() override;
};

}  // namespace Rhythm
