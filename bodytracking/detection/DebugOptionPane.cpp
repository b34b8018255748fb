/*
 * Builds a developer pane of two titled drop-downs and applies the chosen entry to the running
 * app. The template creates the widgets and stores them in the pane; creation records the current
 * resolution and frame rate, and start connects the drop-downs to the change handlers. A handler
 * receives an option index, reads it as an enum value and sets the rate or resolution, using the
 * recorded values for Default.
 */
#include "bodytracking/detection/DebugOptionPane.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/QualitySettings.h"
#include "engine/time/Application.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace Lumo {
namespace {

// Raycasts are off so that a label lying over a control does not take its clicks.
engine::ui::Text& Label(engine::GameObject& parent, const char* name, const std::string& text, glm::vec2 size, glm::vec2 position) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    auto& label = object.AddComponent<engine::ui::Text>();
    label.SetFontSize(24.0f);
    label.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    label.SetRaycastTarget(false);
    label.SetText(text);
    return label;
}

// Builds one row. The caption is a child of the drop-down's own object and starts with empty text.
engine::ui::Dropdown& Choice(engine::GameObject& parent, const char* name, const char* title, const std::vector<std::string>& entries,
                             float y) {
    Label(parent, (std::string(name) + "Title").c_str(), title, {200.0f, 52.0f}, {-190.0f, y});
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta({340.0f, 52.0f});
    rect.SetAnchoredPosition({110.0f, y});
    object.AddComponent<engine::ui::Image>().SetColor({0.25f, 0.35f, 0.6f, 1.0f});
    auto& dropdown = object.AddComponent<engine::ui::Dropdown>();
    dropdown.SetItemHeight(52.0f);
    dropdown.SetCaptionText(&Label(object, "Caption", "", {320.0f, 52.0f}, {0.0f, 0.0f}));
    dropdown.AddOptions(entries);
    return dropdown;
}

}  // namespace

engine::Prefab DebugOptionPane::Template() {
    return {"DebugOptionPane", [](engine::GameObject& root) {
                engine::ui::RectTransform::Of(root).SetSizeDelta({620.0f, 150.0f});
                auto& pane = root.AddComponent<DebugOptionPane>();
                // Entry order must match the enum values, because the handlers receive only an
                // index: "30 fps" is entry 2, which is FPS_30. The rows are 70 apart, so controls
                // 52 high leave a gap of 18.
                pane.fpsDropdown = &Choice(root, "FpsDropdown", "Frame rate", {"Default", "60 fps", "30 fps", "15 fps"}, 35.0f);
                pane.resolutionDropdown =
                    &Choice(root, "ResolutionDropdown", "Resolution", {"Default", "3840 x 2160", "1920 x 1080", "1280 x 720"}, -35.0f);
            }};
}

void DebugOptionPane::OnCreated() {
    // Recorded before OnStarted connects the handlers, so Default cannot pick up a value chosen in
    // this pane.
    defaultResolution = engine::Screen::currentResolution();
    defaultFps = engine::Application::targetFrameRate();
}

void DebugOptionPane::OnStarted() {
    // A repeated start would otherwise add the handlers again and apply each choice twice.
    if (subscribed_) return;
    subscribed_ = true;
    // The handlers hold a Ref and test it, so a change arriving after the pane is gone is ignored.
    engine::Ref<DebugOptionPane> self(this);
    if (fpsDropdown) {
        fpsDropdown->onValueChanged.Add([self](int option) {
            if (self) self->OnFpsDropdownChange(option);
        });
    }
    if (resolutionDropdown) {
        resolutionDropdown->onValueChanged.Add([self](int option) {
            if (self) self->OnResolutionDropdownChange(option);
        });
    }
}

void DebugOptionPane::OnFpsDropdownChange(int option) {
    engine::QualitySettings::SetVSyncCount(0);
    int fps = defaultFps;
    // Default and any index outside the enum keep the recorded rate.
    switch (static_cast<FpsOptions>(option)) {
        case FpsOptions::FPS_60: fps = 60; break;
        case FpsOptions::FPS_30: fps = 30; break;
        case FpsOptions::FPS_15: fps = 15; break;
        default: break;
    }
    engine::Application::SetTargetFrameRate(fps);
    engine::LogInfo(fmt::format("DebugOptionPane: target frame rate {}", engine::Application::targetFrameRate()));
}

void DebugOptionPane::OnResolutionDropdownChange(int option) {
    int width = defaultResolution.width, height = defaultResolution.height;
    switch (static_cast<ResolutionOptions>(option)) {
        case ResolutionOptions::RESOLUTION_3840x2160: width = 3840, height = 2160; break;
        case ResolutionOptions::RESOLUTION_1920x1080: width = 1920, height = 1080; break;
        case ResolutionOptions::RESOLUTION_1280x720: width = 1280, height = 720; break;
        default: break;
    }
    // A refused size ends here with a warning, so the success line below is logged only after an
    // accepted change.
    if (!engine::Screen::SetResolution(width, height, true)) {
        engine::LogWarning(fmt::format("DebugOptionPane: no resolution to go back to ({}x{})", width, height));
        return;
    }
    engine::LogInfo(fmt::format("DebugOptionPane: full screen at {}x{}", width, height));
}

}  // namespace Lumo
