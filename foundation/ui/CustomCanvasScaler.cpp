/*
 * Works out a tablet boost from the screen and folds it into the scaler's physical-size mode.
 * FindSuitableScale serves both the resize hook, which compares it with `previousScale`, and
 * HandleConstantPhysicalSize, which applies it.
 */
#include "foundation/ui/CustomCanvasScaler.h"

#include "engine/core/GameObject.h"

#include "engine/base/Log.h"
#include "engine/ui/UiSystem.h"
#include "foundation/util/DeviceTypeChecker.h"
#include "platform/device/DeviceInfo.h"

#include <fmt/format.h>

float CustomCanvasScaler::FindSuitableScale() const {
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    float dpi = engine::ui::UiSystem::screenDpi();
    // A density of 0 counts as unknown and is replaced before the device type is judged.
    if (dpi == 0.0f) dpi = fallbackScreenDPI();
    const DeviceType type = DeviceTypeChecker::GetDeviceType(static_cast<int>(screen.x), static_cast<int>(screen.y), dpi);
    return type == DeviceType::Tablet ? iPadScale : 1.0f;
}

void CustomCanvasScaler::OnActivated() {
    canvas = GetComponent<engine::ui::Canvas>();
    if (engine::ui::Canvas* c = canvas.get()) previousScale = c->scaleFactor();
    CanvasScaler::OnActivated();
}

void CustomCanvasScaler::OnCanvasRectSizeChanged() {
    const float s = FindSuitableScale();
    if (canvas && s != previousScale) {
        engine::LogInfo("Detected device changed.");
        HandleConstantPhysicalSize();
        previousScale = s;
    }
}

void CustomCanvasScaler::HandleConstantPhysicalSize() {
    float dpi = engine::ui::UiSystem::screenDpi();
    engine::LogInfo(fmt::format("ScreenDPI = {}", dpi));
    engine::LogInfo("SystemInfo.deviceModel = " + platform::DeviceInfo::deviceModel());
    // The log above shows the reported density; from here the fallback applies, since 0 would
    // bring the scale factor to 0.
    if (dpi == 0.0f) dpi = fallbackScreenDPI();
    const float s = FindSuitableScale();
    // A tablet at 192 dpi with the default boost gets 192 / 96 × 1.5 = 3, a phone 2.
    SetScaleFactor(dpi / 96.0f * s);
    SetReferencePixelsPerUnit(referencePixelsPerUnit() * 96.0f / defaultSpriteDPI() * s);
}
