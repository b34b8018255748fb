#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/ui/LoadingIndicator.h"

// A button that shows a spinner in place of its label while loading, and dims (alpha 0.5) and
// stops taking taps while disabled.
class TitleLoadingButton : public engine::Component {
public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::GameObject> content;
    engine::Ref<LoadingIndicator> loadingIndicator;

    bool loading() const { return _loading; }
    // With a loading indicator: the indicator's object shows exactly while loading, `content`
    // exactly while not. Without one only the value changes.
    void SetLoading(bool value);
    bool disabled() const { return _disabled; }
    void SetDisabled(bool value);

private:
    bool _loading = false;
    bool _disabled = false;
};
