#pragma once

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"

namespace Rhythm {

// Base of singletons that can be killed.
class KillableSingleton : public engine::Component {
public:
    virtual void KillCurrentSingleton() = 0;
};

// The rhythm kit's singleton: the first created instance registers; a later one, while the first
// is alive, sets willKillItself and destroys its own object.
template <class T>
class Singleton : public KillableSingleton {
public:
    static T* Instance() { return sharedInstance().get(); }

    void OnCreated() override {
        if (sharedInstance()) {
            willKillItself = true;
            engine::Destroy(&gameObject());
            return;
        }
        sharedInstance() = engine::Ref<T>(static_cast<T*>(this));
        engine::LogInfo("Set " + engine::TypeName(typeid(T)) + " singleton");
    }

    void KillCurrentSingleton() override {
        if (T* instance = sharedInstance().get()) engine::Destroy(&instance->gameObject());
        sharedInstance().reset();
    }

    bool willKillItself = false;

private:
    static engine::Ref<T>& sharedInstance() {
        static engine::Ref<T> instance;
        return instance;
    }
};

}  // namespace Rhythm
