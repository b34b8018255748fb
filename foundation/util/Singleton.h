#pragma once

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "foundation/config/GlobalConfig.h"

namespace TrovaCommon {

// One registered instance per component type T. The first instance created registers itself; a
// later one, while the first is alive, sets willKillItself and destroys its own object.
// Subclasses call OnCreated() of this base first.
template <class T>
class Singleton : public engine::Component {
public:
    // Empty before the first instance, after a reset, or once the instance is destroyed.
    static T* Instance() { return sharedInstance().get(); }
    static void ResetLoadSceneState() { sharedInstance().reset(); }

    void OnCreated() override {
        if (sharedInstance()) {
            willKillItself = true;
            engine::Destroy(&gameObject());
            return;
        }
        sharedInstance() = engine::Ref<T>(GetThis());
        engine::LogInfo("Set " + engine::TypeName(typeid(T)) + " singleton");
    }

    // Coming back from the background with the reset switch on clears the registration, so the
    // restart scene's instances register anew.
    void OnAppPauseChanged(bool isPaused) override {
        if (!isPaused && GlobalConfig::instance().resetAppStateOnBackgrounded) ResetLoadSceneState();
    }

    virtual T* GetThis() = 0;

    bool willKillItself = false;

private:
    static engine::Ref<T>& sharedInstance() {
        static engine::Ref<T> instance;
        return instance;
    }
};

// A singleton whose object survives scene loads.
class SingletonRoot : public Singleton<SingletonRoot> {
public:
    void OnCreated() override {
        Singleton<SingletonRoot>::OnCreated();
        if (!willKillItself) engine::DontDestroyOnLoad(&gameObject());
    }
    SingletonRoot* GetThis() override { return this; }
};

// Placeholder for data handed from the standalone collection to a game scene.
class BBStandaloneGameDataPasser : public Singleton<BBStandaloneGameDataPasser> {
public:
    BBStandaloneGameDataPasser* GetThis() override { return this; }
};

}  // namespace TrovaCommon
