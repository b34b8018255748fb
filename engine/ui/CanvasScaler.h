#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine::ui {

class Canvas;

// Sets the scale factor of the canvas on its object, once per layout pass (UiSystem::UpdateLayout),
// for root canvases only. Subclasses may replace a mode's computation.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
    // ConstantPixelSize.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactorSetting(float value) { scaleFactor_ = value; }
    // ScaleWithScreenSize.
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 value) { referenceResolution_ = value; }
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
    // 0 matches the width, 1 the height, in between a blend in log space.
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float value) { matchWidthOrHeight_ = value; }
    // ConstantPhysicalSize.
    Unit physicalUnit() const { return physicalUnit_; }
    void SetPhysicalUnit(Unit unit) { physicalUnit_ = unit; }
    float fallbackScreenDPI() const { return fallbackScreenDPI_; }
    void SetFallbackScreenDPI(float value) { fallbackScreenDPI_ = value; }
    float defaultSpriteDPI() const { return defaultSpriteDPI_; }
    void SetDefaultSpriteDPI(float value) { defaultSpriteDPI_ = value; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnitSetting(float value) { referencePixelsPerUnit_ = value; }

    Canvas* canvas() const;

    // Applies the mode to the canvas; called by the layout pass.
    void Handle();
    // Called by the layout pass before Handle when the canvas's pixel size changed (also the first
    // time it is laid out).
    virtual void OnCanvasRectSizeChanged() {}

    void OnDeactivated() override;

protected:
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);

private:
    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    glm::vec2 referenceResolution_{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0.0f;
    Unit physicalUnit_ = Unit::Points;
    float fallbackScreenDPI_ = 96.0f;
    float defaultSpriteDPI_ = 96.0f;
    float referencePixelsPerUnit_ = 100.0f;
};

}  // namespace engine::ui
