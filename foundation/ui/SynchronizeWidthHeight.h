#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

// Every frame, gives its own rectangle the size of `source` when they differ.
class SynchronizeWidthHeight : public engine::Component {
public:
    engine::Ref<engine::ui::RectTransform> source;
    engine::Ref<engine::ui::RectTransform> selfTransform;

    void OnStarted() override;
    void OnFrame() override;
};
