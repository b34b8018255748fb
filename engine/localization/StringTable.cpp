/*
 * Reads one JSON file into a map of texts and answers lookups from it. Load tells an absent file
 * (none) from a bad one (exception), and builds the table only after each value has passed the
 * type check, so a partly read table is never returned.
 */
#include "engine/localization/StringTable.h"

#include "engine/localization/LocalizationException.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

StringTable::StringTable(std::string collection, std::string localeCode,
                         std::map<std::string, std::string, std::less<>> entries)
    : collection_(std::move(collection)), localeCode_(std::move(localeCode)), entries_(std::move(entries)) {}

std::optional<StringTable> StringTable::Load(const std::filesystem::path& file, std::string collection,
                                             std::string localeCode) {
    std::error_code error;
    // With an error code, exists returns false instead of throwing, so a path that cannot be
    // examined counts as absent.
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    // Some platforms let a stream open a directory, so an open stream alone does not prove there
    // is a file to read.
    if (std::filesystem::is_directory(file, error) || !stream.is_open()) {
        throw LocalizationException("string table '" + file.string() + "' cannot be read");
    }
    std::stringstream text;
    text << stream.rdbuf();
    // The last argument turns parse exceptions off; bad syntax gives a discarded value, checked
    // next.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw LocalizationException("string table '" + file.string() + "' is not a JSON object");
    }
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            throw LocalizationException("string table '" + file.string() + "': the value of '" + key +
                                        "' is not a text");
        }
        entries.emplace(key, value.get<std::string>());
    }
    return StringTable(std::move(collection), std::move(localeCode), std::move(entries));
}

// The map's transparent comparator searches by string_view without building a string.
std::optional<std::string> StringTable::GetEntry(std::string_view key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

}  // namespace engine
