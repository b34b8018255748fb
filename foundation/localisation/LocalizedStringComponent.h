#pragma once

#include "engine/core/Component.h"
#include "engine/localization/Locale.h"
#include "engine/localization/StringFormatter.h"
#include "engine/reactive/Event.h"
#include "foundation/localisation/LocalizedStringKey.h"

#include <optional>
#include <string>
#include <vector>

// A text bound to a string-table entry: raises `updateString` with the looked-up text whenever the
// selected language, the entry or its arguments change while the component is active and enabled
// (and once on activation; before the localisation system has read its tables, once it has).
// Main thread.
class LocalizedStringComponent : public engine::Component {
public:
    // Raised with the text in the selected language.
    engine::Event<const std::string&> updateString;

    // The entry; none or an empty key means "no string".
    const std::optional<LocalizedStringKey::LocalizationStringEntry>& stringReference() const { return reference_; }
    void SetStringReference(std::optional<LocalizedStringKey::LocalizationStringEntry> reference);
    bool HasString() const { return reference_ && !reference_->key.empty(); }
    const std::vector<engine::FormatArgument>& stringArguments() const { return arguments_; }
    // Looks the text up again.
    void SetStringArguments(std::vector<engine::FormatArgument> arguments);
    // The text of the entry now; empty without one.
    std::string GetLocalizedString() const;

    void OnActivated() override;
    void OnDeactivated() override;
    virtual void RefreshString();

protected:
    virtual void RegisterChangeHandler();
    virtual void ClearChangeHandler();

private:
    std::optional<LocalizedStringKey::LocalizationStringEntry> reference_;
    std::vector<engine::FormatArgument> arguments_;
    int changeHandler_ = 0;
    bool waitingForTables_ = false;
};
