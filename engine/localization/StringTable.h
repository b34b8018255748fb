#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The texts of one table collection in one language: a JSON object of key -> text, read from
// "<tables folder>/<collection>/<locale code>.json".
class StringTable {
public:
    StringTable() = default;
    StringTable(std::string collection, std::string localeCode, std::map<std::string, std::string, std::less<>> entries);

    // Throws LocalizationException when the file cannot be read, is not a JSON object or holds a
    // value that is not a text. None when the file does not exist.
    static std::optional<StringTable> Load(const std::filesystem::path& file, std::string collection,
                                           std::string localeCode);

    std::optional<std::string> GetEntry(std::string_view key) const;

    const std::string& Collection() const { return collection_; }
    const std::string& LocaleCode() const { return localeCode_; }
    size_t size() const { return entries_.size(); }

private:
    std::string collection_;
    std::string localeCode_;
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace engine
