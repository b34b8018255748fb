/*
 * Looks up the entry's text and raises it through `updateString`. The setters refresh at once only
 * while the component is active and enabled; otherwise the stored values wait for the next
 * activation. RefreshString puts itself off until the tables are read. The language-change handler
 * lives from activation to deactivation, and 0 in changeHandler_ means that none is registered.
 */
#include "foundation/localisation/LocalizedStringComponent.h"

#include "engine/core/Ref.h"
#include "foundation/localisation/LocalizationExtensions.h"

void LocalizedStringComponent::SetStringReference(std::optional<LocalizedStringKey::LocalizationStringEntry> reference) {
    reference_ = std::move(reference);
    if (isActiveAndEnabled()) RefreshString();
}

void LocalizedStringComponent::SetStringArguments(std::vector<engine::FormatArgument> arguments) {
    arguments_ = std::move(arguments);
    if (isActiveAndEnabled()) RefreshString();
}

std::string LocalizedStringComponent::GetLocalizedString() const {
    if (!HasString()) return "";
    return reference_->GetLocalizedStringWithArguments(arguments_);
}

void LocalizedStringComponent::OnActivated() {
    RegisterChangeHandler();
    RefreshString();
}

void LocalizedStringComponent::OnDeactivated() { ClearChangeHandler(); }

void LocalizedStringComponent::RefreshString() {
    // Clearing the reference raises nothing, so listeners keep the last text.
    if (!HasString()) return;
    // Before the tables are read a lookup gives the missing-entry text: the string comes once they are.
    engine::LocalizationSystem& system = LocalizationExtensions::system();
    if (!system.IsInitialized()) {
        // One pending callback is enough: it reads the reference and arguments when it runs, so
        // changes made while waiting are included.
        if (waitingForTables_) return;
        waitingForTables_ = true;
        system.OnInitialized([self = engine::Ref<LocalizedStringComponent>(this)] {
            if (!self) return;
            self->waitingForTables_ = false;
            if (self->isActiveAndEnabled()) self->RefreshString();
        });
        return;
    }
    updateString.Invoke(GetLocalizedString());
}

void LocalizedStringComponent::RegisterChangeHandler() {
    // A second registration would overwrite the id and leave the first handler impossible to
    // remove.
    if (changeHandler_ != 0) return;
    changeHandler_ = LocalizationExtensions::system().AddSelectedLocaleChanged(
        [self = engine::Ref<LocalizedStringComponent>(this)](const engine::Locale&) {
            if (self && self->isActiveAndEnabled()) self->RefreshString();
        });
}

void LocalizedStringComponent::ClearChangeHandler() {
    if (changeHandler_ == 0) return;
    LocalizationExtensions::system().RemoveSelectedLocaleChanged(changeHandler_);
    changeHandler_ = 0;
}
