/*
 * Sets up the landing's music holder when it is created and applies the configured mute.
 */
#include "landing/gallery/BGMManager.h"

#include "foundation/config/GlobalConfig.h"

namespace Fizzmoor::Common {

void BGMManager::OnCreated() {
    TrovaCommon::Singleton<BGMManager>::OnCreated();
    // A duplicate is about to be destroyed, so its audio source is left alone.
    if (willKillItself) return;
    if (GlobalConfig::instance().muteLandingBackgroundAudio && audioSource) audioSource->SetMute(true);
}

}  // namespace Fizzmoor::Common
