#pragma once

#include "engine/async/Task.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/localization/StringFormatter.h"
#include "foundation/localisation/LocalizationTableName.h"

#include <string>
#include <vector>

// String lookup in the app's tables, in the localisation system's selected language with its
// fallback chain. What the system returns for a key missing everywhere, or for a placeholder it
// cannot fill, is returned unchanged (and logged by the system). Main thread.
class LocalizationExtensions {
public:
    // The localisation system behind every lookup and the localisation manager: the app's unless a
    // test sets another (none restores the app's).
    static engine::LocalizationSystem& system();
    static void UseSystem(engine::LocalizationSystem* system);

    // Throws TableNameOutOfRangeException for a table name outside the enumeration.
    static std::string GetTableString(const std::string& key, LocalizationTableName tableName,
                                      const std::vector<engine::FormatArgument>& arguments);
    // The same lookup once the system is initialised.
    static engine::Task<std::string> GetTableStringAsync(std::string key, LocalizationTableName tableName,
                                                         std::vector<engine::FormatArgument> arguments);
};
