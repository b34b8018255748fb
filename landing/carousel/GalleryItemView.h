#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <string>

namespace Fizzmoor::Common {

// One carousel item: its label in the pagination row and its distance from the centre at the last
// layout (window distance and step distance), which item visuals may follow. Main thread.
class GalleryItemView : public engine::Component {
public:
    std::string paginationTitle;
    float index = 0.0f;
    float progress = 1.0f;
    float progressLinear = 1.0f;
    engine::Event<float, float> ProgressChanged;

    // Nothing when both equal the stored values; otherwise stores them and raises ProgressChanged.
    void UpdateProgress(float value, float linearValue);
};

}  // namespace Fizzmoor::Common
