/*
 * Builds the selection pane in code and forwards its taps to the PoseModelSelectionButton behind
 * it. The template creates the text and buttons and stores references to them; OnStarted connects
 * the buttons to their handlers, and SetModel supplies the target. Until a model is set, taps do
 * nothing and the text is not updated. The pane keeps no selection of its own but asks the model
 * for the text each frame.
 */
#include "bodytracking/detection/PoseModelSelectionPane.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseModelSelectionButton.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumo {
namespace {

engine::ui::Text& PaneText(engine::GameObject& parent, const char* name, glm::vec2 size, glm::vec2 position, float fontSize) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    // The label is as large as its button, so it must not catch the taps meant for the button
    // beneath.
    text.SetRaycastTarget(false);
    return text;
}

engine::ui::Button& PaneButton(engine::GameObject& parent, const char* name, const char* label, glm::vec2 position) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta({280.0f, 52.0f});
    rect.SetAnchoredPosition(position);
    object.AddComponent<engine::ui::Image>().SetColor({0.25f, 0.35f, 0.6f, 1.0f});
    auto& button = object.AddComponent<engine::ui::Button>();
    engine::ui::Text& text = PaneText(object, "Label", {280.0f, 52.0f}, {0.0f, 0.0f}, 24.0f);
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    text.SetText(label);
    return button;
}

}  // namespace

engine::Prefab PoseModelSelectionPane::Template() {
    return {"PoseModelSelectionPane", [](engine::GameObject& root) {
                auto& rect = engine::ui::RectTransform::Of(root);
                rect.SetSizeDelta({620.0f, 340.0f});
                // The upper part of the status bar's details, above the frame-rate and resolution pane.
                rect.SetAnchoredPosition({0.0f, 85.0f});
                auto& pane = root.AddComponent<PoseModelSelectionPane>();
                pane.info = &PaneText(root, "Info", {600.0f, 90.0f}, {0.0f, 115.0f}, 26.0f);
                // Columns are 300 apart and buttons 280 wide, which leaves a gap of 20; rows are
                // 70 apart and buttons 52 high, which leaves 18. A larger button in PaneButton
                // needs new positions here.
                pane.nextProcessorButton = &PaneButton(root, "NextProcessor", "Next processor (5)", {-150.0f, 30.0f});
                pane.nextModelButton = &PaneButton(root, "NextModel", "Next model (6)", {150.0f, 30.0f});
                pane.parallelDecodeButton = &PaneButton(root, "ParallelDecode", "Parallel decode (7)", {-150.0f, -40.0f});
                pane.resetConfigButton = &PaneButton(root, "Reset", "Reset", {150.0f, -40.0f});
                pane.reloadButton = &PaneButton(root, "Reload", "Reload scene", {0.0f, -110.0f});
            }};
}

void PoseModelSelectionPane::OnStarted() {
    // A second binding would run each handler twice per tap: the model would advance by two, and
    // parallel decode would flip back to where it was.
    if (bound_) return;
    bound_ = true;
    // The click handlers hold this reference instead of a raw this, and check it on each tap
    // before calling into the pane.
    engine::Ref<PoseModelSelectionPane> self(this);
    auto bind = [&](engine::Ref<engine::ui::Button>& button, void (PoseModelSelectionPane::*handler)()) {
        if (engine::ui::Button* target = button.get())
            target->onClick.Add([self, handler] {
                if (PoseModelSelectionPane* pane = self.get()) (pane->*handler)();
            });
    };
    bind(nextProcessorButton, &PoseModelSelectionPane::OnTapNextProcessorButton);
    bind(nextModelButton, &PoseModelSelectionPane::OnTapNextModelButton);
    bind(parallelDecodeButton, &PoseModelSelectionPane::OnTapParallelDecodeButton);
    bind(resetConfigButton, &PoseModelSelectionPane::OnTapResetConfigButton);
    bind(reloadButton, &PoseModelSelectionPane::OnTapReloadButton);
}

void PoseModelSelectionPane::OnFrame() {
    // Asking every frame also shows changes made with keys 5 and 6, which do not pass through the
    // pane.
    if (info && model) info->SetText(model->CurrentSelection());
}

void PoseModelSelectionPane::OnTapNextProcessorButton() {
    if (model) model->NextProcessorType();
}
void PoseModelSelectionPane::OnTapNextModelButton() {
    if (model) model->NextModel();
}
void PoseModelSelectionPane::OnTapParallelDecodeButton() {
    if (model && model->cvDetectionManager) model->cvDetectionManager->parallelDecode = !model->cvDetectionManager->parallelDecode;
}
// Forgets the kept override but loads nothing; the defaults come with the next scene load, for
// instance through the reload button.
void PoseModelSelectionPane::OnTapResetConfigButton() {
    if (model) model->ResetConfigOverride();
}
void PoseModelSelectionPane::OnTapReloadButton() {
    if (model) model->ReloadScene();
}

}  // namespace Lumo
