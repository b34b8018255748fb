#pragma once

#include "engine/ui/Image.h"

namespace engine::ui {

// An image drawn as a rectangle with rounded corners, filled or as an outline `borderWidth`
// wide (0: filled), in canvas units. The radius is capped at half the shorter side. While the
// image type is Filled with a fill amount below 1 it is cut like any Image (corners square).
class ProceduralImage : public Image {
public:
    float radius() const { return radius_; }
    void SetRadius(float value) { radius_ = value < 0.0f ? 0.0f : value; }
    float borderWidth() const { return borderWidth_; }
    void SetBorderWidth(float value) { borderWidth_ = value < 0.0f ? 0.0f : value; }

    void Populate(GraphicDrawContext& context) override;

private:
    float radius_ = 0.0f;
    float borderWidth_ = 0.0f;
};

}  // namespace engine::ui
