/*
 * Answers GetMusic with a finished task holding the clip already in memory.
 */
#include "buildingblocks/beatkit/LocalMusicInfo.h"

namespace Rhythm {

engine::Task<std::shared_ptr<engine::AudioClip>> LocalMusicInfo::GetMusic() {
    return engine::Task<std::shared_ptr<engine::AudioClip>>::FromResult(localAudioClip);
}

}  // namespace Rhythm
