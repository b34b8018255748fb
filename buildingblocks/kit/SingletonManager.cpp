/*
 * Decides at creation whether the registry outlives its scene, and later kills through each
 * singleton's own override.
 */
#include "buildingblocks/kit/SingletonManager.h"

namespace Rhythm {

void SingletonManager::OnCreated() {
    Singleton<SingletonManager>::OnCreated();
    // Read after the base OnCreated, so a duplicate is not kept.
    if (!willKillItself) engine::DontDestroyOnLoad(&gameObject());
}

void SingletonManager::KillAllSingletons() {
    for (const engine::Ref<KillableSingleton>& entry : allSingletons) {
        if (KillableSingleton* singleton = entry.get()) singleton->KillCurrentSingleton();
    }
    KillCurrentSingleton();
}

}  // namespace Rhythm
