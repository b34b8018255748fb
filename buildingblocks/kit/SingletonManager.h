#pragma once

#include "foundation/util/RhythmSingleton.h"

#include "engine/core/Ref.h"

#include <vector>

namespace Rhythm {

// The kit's registry of singletons: the instance that stays survives scene loads until
// KillAllSingletons tears it down together with the singletons it lists. Main thread.
class SingletonManager : public Singleton<SingletonManager> {
public:
    // Scene data; entries already destroyed are skipped.
    std::vector<engine::Ref<KillableSingleton>> allSingletons;

    // Kills every listed singleton in list order, then this one.
    void KillAllSingletons();

    void OnCreated() override;
};

}  // namespace Rhythm
