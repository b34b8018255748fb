/*
 * Builds the toggles on start and wires both buttons to SetPanelHidden, which keeps the panel and
 * the open button in opposite states. Entries of toggles and targets belong together by index.
 */
#include "buildingblocks/activation/SceneObjectControl.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace Fizzmoor::Common {

void SceneObjectControl::OnStarted() {
    SetPanelHidden(true);
    // The button handlers check this reference before use, in case the component is gone when a
    // click arrives.
    const engine::Ref<SceneObjectControl> self = this;
    if (openButton) openButton->onClick.Add([self] { if (self) self->SetPanelHidden(false); }, this);
    if (closeButton) closeButton->onClick.Add([self] { if (self) self->SetPanelHidden(true); }, this);
    engine::GameObject* list = nullptr;
    if (panel) {
        // The panel was hidden above, so the search has to include inactive objects.
        auto* group = panel->GetComponentInChildren<engine::ui::LayoutGroup>(true);
        list = group ? &group->gameObject() : panel.get();
    }
    for (const auto& targetRef : targets) {
        engine::GameObject* target = targetRef.get();
        if (!target || !list || !toggleTemplate.build) {
            // The empty entry keeps later toggles lined up with their targets.
            toggles.emplace_back();
            continue;
        }
        engine::GameObject& instance = engine::Instantiate(toggleTemplate, list);
        if (auto* text = instance.GetComponentInChildren<engine::ui::Text>(true)) text->SetText(target->name());
        auto* toggle = instance.GetComponentInChildren<engine::ui::Toggle>(true);
        toggles.emplace_back(toggle);
        if (!toggle) continue;
        toggle->onValueChanged.Add([targetRef](bool on) {
            if (targetRef) targetRef->SetActive(on);
        });
    }
}

void SceneObjectControl::SetPanelHidden(bool hidden) {
    if (!hidden) {
        for (size_t i = 0; i < toggles.size() && i < targets.size(); ++i) {
            // A notifying setter would run the handler and switch the target during a mere
            // refresh.
            if (toggles[i] && targets[i]) toggles[i]->SetIsOnWithoutNotify(targets[i]->activeSelf());
        }
    }
    if (panel) panel->SetActive(!hidden);
    if (openButton) openButton->gameObject().SetActive(hidden);
}

}  // namespace Fizzmoor::Common
