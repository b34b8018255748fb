#pragma once

#include "engine/core/Ref.h"
#include "foundation/views/ViewManager.h"
#include "tools/showcase/UIShowcaseView.h"

namespace Fizzmoor::Common {

// The UI showcase scene's manager: at start it pushes the showcase view straight onto its stack,
// without the opening transition, sorting or visibility events of a normal open.
class UIShowcaseViewMaanger : public ViewManager {
public:
    static constexpr const char* kSceneName = "UIShowcase";

    engine::Ref<UIShowcaseView> uiShowcaseVeiw;

    void OnStarted() override;

    // The scene: an event system, this manager with the dialog template, the showcase view with
    // its hero tile and the two dialog buttons.
    static void Build(engine::Scene& scene);
    static void Register();
};

}  // namespace Fizzmoor::Common
