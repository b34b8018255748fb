#pragma once

#include "engine/async/Task.h"
#include "engine/localization/StringFormatter.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizationTableName.h"

#include <string>
#include <vector>

// The closed list of keys of the texts that code sets, each bound to its table, generated from
// LocalizedStringKeys.txt: for a key "button_ok" the constant ID_BUTTON_OK = "button_ok" and the
// entry BUTTON_OK = (Main, "button_ok"). Entries are made once, in list order, at start-up.
class LocalizedStringKey {
public:
    struct LocalizationStringEntry {
        LocalizationTableName table = LocalizationTableName::Main;
        std::string key;

        // The text in the selected language, formatted with the arguments ({0}, {1:F2}; a
        // FormatArgument::Named map fills {name} placeholders).
        template <class... Args>
        std::string GetLocalizedString(Args&&... arguments) const {
            return LocalizationExtensions::GetTableString(key, table, {engine::FormatArgument(arguments)...});
        }
        std::string GetLocalizedStringWithArguments(const std::vector<engine::FormatArgument>& arguments) const {
            return LocalizationExtensions::GetTableString(key, table, arguments);
        }
        template <class... Args>
        engine::Task<std::string> GetLocalizedStringAsync(Args&&... arguments) const {
            return LocalizationExtensions::GetTableStringAsync(key, table, {engine::FormatArgument(arguments)...});
        }

        bool operator==(const LocalizationStringEntry&) const = default;
    };

#define JH_LOCALIZED_STRING_KEY(NAME, KEY) \
    static constexpr const char* ID_##NAME = KEY; \
    static const LocalizationStringEntry NAME;
#include "foundation/localisation/LocalizedStringKeyTable.inc"
#undef JH_LOCALIZED_STRING_KEY

    // Every entry, in list order.
    static const std::vector<LocalizationStringEntry>& AllEntries();
};
