#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"

// Caps a self-sizing element at `maxWidth`: while its preferred width is larger, the fitter stops
// fitting the width and the width is held at `maxWidth` (so the text wraps); otherwise the fitter
// fits the width again.
class ContentSizeFitterMaxWidth : public engine::Component {
public:
    float maxWidth = 0.0f;
    engine::Ref<engine::ui::ContentSizeFitter> fitter;
    engine::Ref<engine::ui::LayoutElement> layout;

    void OnActivated() override;
    void OnFrame() override;
};
