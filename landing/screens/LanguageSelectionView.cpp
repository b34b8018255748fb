/*
 * Runs the language screen: it registers the visible buttons for keyboard use, keeps the current
 * locale's button selected, and changes the language on a choice. A choice arrives as a locale
 * code, is matched to a known locale, and starts an asynchronous change that ends by publishing
 * onTapClose.
 */
#include "landing/screens/LanguageSelectionView.h"

#include "engine/base/Log.h"
#include "engine/input/Pointer.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizationManager.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void LanguageSelectionView::OnStarted() {
    View::OnStarted();
    // Buttons are hidden before the first selection, because SelectCurrentLocale passes over
    // inactive ones.
    SetupButtons();
    SelectCurrentLocale();
}

void LanguageSelectionView::OnFrame() {
    View::OnFrame();
    // A pointer press anywhere puts the selection back on the current locale's button.
    if (engine::Pointer::Down()) SelectCurrentLocale();
}

void LanguageSelectionView::SetupButtons() {
    const bool chinaBuild = LocalizationManager::isChinaBuild();
    int order = 0;
    for (auto& [locale, selectable] : languageSelectables) {
        if (!selectable) continue;
        if (chinaBuild && !AvailableLocalExtensions::IsShownInChinaBuild(locale)) {
            selectable->gameObject().SetActive(false);
            continue;
        }
        if (keyboardController) keyboardController->RegisterSelectable({selectable, order});
        // Only shown buttons advance the order, so hidden ones leave no gap: with the second of
        // three hidden, the others get 0 and 1.
        ++order;
    }
}

void LanguageSelectionView::SelectCurrentLocale() {
    const AvailableLocale current = AvailableLocalExtensions::ToAvailableLocale(LocalizationExtensions::system().SelectedLocale());
    auto found = languageSelectables.find(current);
    // A missing, null or inactive button only logs a warning, and the selection stays as it was.
    if (found == languageSelectables.end() || !found->second || !found->second->gameObject().activeInHierarchy()) {
        engine::LogWarning(fmt::format(kNoButton, AvailableLocalExtensions::ToString(current)));
        return;
    }
    found->second->Select();
}

void LanguageSelectionView::OnLocaleSelected(const std::string& locale) {
    for (AvailableLocale candidate : {AvailableLocale::English, AvailableLocale::ChineseSimplified,
                                      AvailableLocale::ChineseTraditional, AvailableLocale::Japanese}) {
        // The code must match exactly; an unknown one is logged and changes nothing.
        if (AvailableLocalExtensions::ToLocaleCode(candidate) == locale) {
            OnLocaleSelected(candidate).Forget("LanguageSelectionView.OnLocaleSelected");
            return;
        }
    }
    engine::LogError(std::string(kUnknownLocale) + locale);
}

engine::Task<void> LanguageSelectionView::OnLocaleSelected(AvailableLocale locale) {
    engine::Ref<LanguageSelectionView> self(this);
    AnalyticsManager::shared().TapSelectLocale(AvailableLocalExtensions::ToLocaleCode(locale));
    if (loadingSpinner) loadingSpinner->SetActive(true);
    if (LocalizationManager* manager = LocalizationManager::Instance()) {
        engine::Task<void> change = manager->ChangeLocale(locale);
        co_await change;
    } else {
        // Without a manager the language stays the same, but the steps below still run and the
        // screen still asks to close.
        engine::LogError("LanguageSelectionView: no localisation manager to change the language");
    }
    // The view can be destroyed during the wait, so its members are used again only after this
    // check.
    if (!self) co_return;
    SelectCurrentLocale();
    if (loadingSpinner) loadingSpinner->SetActive(false);
    onTapClose.Publish({});
}

}  // namespace Fizzmoor::Common
