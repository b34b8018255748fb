#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "foundation/util/Singleton.h"

namespace Fizzmoor::Common {

// Holder of the landing's background music: the first instance registers itself, a duplicate
// destroys its own object; muted for the whole run when the configuration says so. The landing
// view manager switches its object with its own activation. Main thread.
class BGMManager : public TrovaCommon::Singleton<BGMManager> {
public:
    engine::Ref<engine::AudioSource> audioSource;

    void OnCreated() override;
    BGMManager* GetThis() override { return this; }
};

}  // namespace Fizzmoor::Common
