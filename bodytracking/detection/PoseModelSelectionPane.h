#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace Lumo {

class PoseModelSelectionButton;

// The pose-model selection pane in the status bar's details: the current selection and five
// buttons (next processor, next model, parallel decode, reset, reload). Main thread.
class PoseModelSelectionPane : public engine::Component {
public:
    engine::Ref<engine::ui::Text> info;
    engine::Ref<engine::ui::Button> nextProcessorButton;
    engine::Ref<engine::ui::Button> nextModelButton;
    engine::Ref<engine::ui::Button> resetConfigButton;
    engine::Ref<engine::ui::Button> reloadButton;
    engine::Ref<engine::ui::Button> parallelDecodeButton;
    engine::Ref<PoseModelSelectionButton> model;

    void SetModel(PoseModelSelectionButton* button) { model = button; }
    void OnTapNextProcessorButton();
    void OnTapNextModelButton();
    void OnTapParallelDecodeButton();
    void OnTapResetConfigButton();
    void OnTapReloadButton();

    void OnStarted() override;
    void OnFrame() override;

    static engine::Prefab Template();

private:
    bool bound_ = false;
};

}  // namespace Lumo
