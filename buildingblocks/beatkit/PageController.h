#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Rhythm {

// Shows or hides one page: the scene object pageRoot.
class PageController : public engine::Component {
public:
    engine::Ref<engine::GameObject> pageRoot;

    engine::GameObject* GetPageRoot() const { return pageRoot.get(); }
    void GoActive() {
        if (pageRoot) pageRoot->SetActive(true);
    }
    void GoInactive() {
        if (pageRoot) pageRoot->SetActive(false);
    }
};

}  // namespace Rhythm
