/*
 * Works out the scale factor and reference pixels per unit of the canvas on the same object.
 * Handle ignores nested canvases and picks one mode handler, which derives both numbers from the
 * settings, the target's pixel size or the screen's DPI. The handlers write through the two
 * protected setters, which do nothing when the object has no canvas.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Canvas* CanvasScaler::canvas() const {
    return GetComponent<Canvas>();
}

void CanvasScaler::Handle() {
    Canvas* target = canvas();
    if (!target || !target->isRootCanvas()) return;
    switch (uiScaleMode_) {
        case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
        case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
        case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
    }
}

void CanvasScaler::HandleConstantPixelSize() {
    SetScaleFactor(scaleFactor_);
    SetReferencePixelsPerUnit(referencePixelsPerUnit_);
}

void CanvasScaler::HandleScaleWithScreenSize() {
    Canvas* target = canvas();
    // Handle has already checked that the canvas exists, so the pointer is used unchecked here.
    const glm::vec2 screen = target->pixelSize();
    float scale = 1.0f;
    // A zero size would divide by zero or feed log2 a zero, so scale then stays 1.
    if (referenceResolution_.x > 0.0f && referenceResolution_.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f) {
        const float byWidth = screen.x / referenceResolution_.x;
        const float byHeight = screen.y / referenceResolution_.y;
        switch (screenMatchMode_) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                // Blending the logarithms keeps a 2x-wide and 2x-narrow screen symmetric.
                const float match = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
                // Ratios 2 and 0.5 have logarithms 1 and -1; match 0.5 blends them to 0, giving
                // scale 1, where a plain average gives 1.25.
                scale = std::pow(2.0f, std::lerp(std::log2(byWidth), std::log2(byHeight), match));
                break;
            }
            case ScreenMatchMode::Expand: scale = std::min(byWidth, byHeight); break;
            case ScreenMatchMode::Shrink: scale = std::max(byWidth, byHeight); break;
        }
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(referencePixelsPerUnit_);
}

void CanvasScaler::HandleConstantPhysicalSize() {
    const float screenDpi = UiSystem::screenDpi();
    const float dpi = screenDpi == 0.0f ? fallbackScreenDPI_ : screenDpi;
    float unitsPerInch = 1.0f;
    switch (physicalUnit_) {
        case Unit::Centimeters: unitsPerInch = 2.54f; break;
        case Unit::Millimeters: unitsPerInch = 25.4f; break;
        case Unit::Inches: unitsPerInch = 1.0f; break;
        case Unit::Points: unitsPerInch = 72.0f; break;
        case Unit::Picas: unitsPerInch = 6.0f; break;
    }
    // Points at 96 DPI give 96 / 72 = 1.33 pixels per canvas unit.
    SetScaleFactor(dpi / unitsPerInch);
    SetReferencePixelsPerUnit(referencePixelsPerUnit_ * unitsPerInch / defaultSpriteDPI_);
}

void CanvasScaler::SetScaleFactor(float value) {
    if (Canvas* target = canvas()) target->SetScaleFactor(value);
}

void CanvasScaler::SetReferencePixelsPerUnit(float value) {
    if (Canvas* target = canvas()) target->SetReferencePixelsPerUnit(value);
}

void CanvasScaler::OnDeactivated() {
    // Both values equal Canvas's own defaults, so no trace of the last mode remains.
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

}  // namespace engine::ui
