#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/localisation/AvailableLocale.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <map>
#include <string>

namespace Fizzmoor::Common {

// One button per supported language with the current one highlighted; a choice changes the app's
// language (spinner shown meanwhile), then asks the owner to close the screen.
class LanguageSelectionView : public View {
public:
    static constexpr const char* kUnknownLocale = "Language button maps to unknown locale ";
    static constexpr const char* kNoButton = "Cannot find button for selected locale {0}";

    std::map<AvailableLocale, engine::Ref<engine::ui::Selectable>> languageSelectables;
    engine::Ref<engine::GameObject> loadingSpinner;
    engine::Ref<KeyboardController> keyboardController;
    AsyncMessageBroker<EmptyMessage> onTapClose;

    void OnStarted() override;
    void OnFrame() override;
    void SetupButtons();
    void SelectCurrentLocale();
    void OnTapClose() { onTapClose.Publish({}); }
    void OnLocaleSelected(const std::string& locale);
    engine::Task<void> OnLocaleSelected(AvailableLocale locale);
};

}  // namespace Fizzmoor::Common
