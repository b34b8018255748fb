// Every string table of the app is written out in every language: each key of a table's English
// file has a non-empty text in the other languages, with the same placeholders and link tags.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Each name is also a file stem, so "ja" is read from ja.json. A language left out of this list is
// not checked.
const char* const kLanguages[] = {"ja", "zh-Hans", "zh-Hant"};

// Placeholders ({0}, {0:F0}, {device}) and rich-text link tags of a text, sorted; "{{" and "}}"
// are literal braces.
std::vector<std::string> Markers(const std::string& text) {
    // The doubled braces come first in the pattern: "{{literal}} {0}" gives "{{", "}}" and "{0}",
    // where otherwise "{literal}" would be taken for a placeholder.
    static const std::regex marker(R"(\{\{|\}\}|\{[^{}]*\}|<link=[^>]*>|</link>)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
        const std::string m = it->str();
        if (m != "{{" && m != "}}") found.push_back(m);
    }
    // A translation may move its placeholders, so order is dropped. Repeats are kept: {0} used
    // twice differs from {0} used once.
    std::sort(found.begin(), found.end());
    return found;
}

// What is wrong with one language's table against the English one, one line per fault.
std::vector<std::string> Faults(const nlohmann::json& english, const nlohmann::json& other) {
    std::vector<std::string> faults;
    for (const auto& [key, value] : english.items()) {
        if (!other.contains(key)) {
            faults.push_back(key + ": missing");
            // One fault per key is enough, and the const lookup below must not be made with a key
            // that is absent.
            continue;
        }
        if (!other[key].is_string() || other[key].get<std::string>().empty()) {
            faults.push_back(key + ": empty");
            continue;
        }
        if (Markers(value.get<std::string>()) != Markers(other[key].get<std::string>())) {
            faults.push_back(key + ": placeholders differ");
        }
    }
    // The first pass walks the English keys only, so extra keys need a pass of their own; their
    // faults come after the others.
    for (const auto& [key, value] : other.items()) {
        if (!english.contains(key)) faults.push_back(key + ": not in the English table");
    }
    return faults;
}

// An unopened file gives null and malformed JSON gives a discarded value instead of an exception.
// Neither is an object, so callers test is_object().
nlohmann::json Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(StringTablesTest, TheCheckFindsMissingEmptyAndChangedTexts) {
    const auto english = nlohmann::json::parse(R"({"a": "Hi {name}", "b": "{0} days", "c": "<link=\"x\">Terms</link>", "d": "Go"})");
    EXPECT_TRUE(Faults(english, nlohmann::json::parse(R"({"a": "やあ {name}", "b": "{0}日", "c": "<link=\"x\">規約</link>", "d": "行く"})")).empty());
    // One fault of each kind: a renames its placeholder, b is empty, c loses its closing link tag,
    // d is absent and e is extra.
    const auto faults = Faults(english, nlohmann::json::parse(R"({"a": "やあ {nom}", "b": "", "c": "<link=\"x\">規約", "e": "余分"})"));
    EXPECT_EQ(faults, (std::vector<std::string>{"a: placeholders differ", "b: empty", "c: placeholders differ", "d: missing",
                                                "e: not in the English table"}));
    EXPECT_TRUE(Faults(nlohmann::json::parse(R"({"a": "{{literal}} {0}"})"), nlohmann::json::parse(R"({"a": "{0} {{そのまま}}"})")).empty());
}

TEST(StringTablesTest, EveryTableIsWrittenOutInEveryLanguage) {
    const char* source = std::getenv("JH_SOURCE_DIR");
    const std::filesystem::path tables = std::filesystem::path(source ? source : ".") / "assets" / "localization";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tables)) {
        // rfind with position 0 can match only at the start, so this keeps directories whose name
        // begins with the prefix.
        if (!entry.is_directory() || entry.path().filename().string().rfind("TableCollection-", 0) != 0) continue;
        const nlohmann::json english = Read(entry.path() / "en.json");
        ASSERT_TRUE(english.is_object()) << entry.path() / "en.json";
        for (const char* language : kLanguages) {
            const nlohmann::json other = Read(entry.path() / (std::string(language) + ".json"));
            ASSERT_TRUE(other.is_object()) << entry.path() / (std::string(language) + ".json") << " is not a JSON object";
            for (const std::string& fault : Faults(english, other)) {
                // Does not stop the test, so one run lists the faults of all tables, whereas an
                // unreadable file ends it at the assertions above.
                ADD_FAILURE() << entry.path().filename().string() << "/" << language << ".json: " << fault;
            }
        }
        ++checked;
    }
    // Without this, a directory holding no tables would pass.
    EXPECT_GT(checked, 0) << "no string tables under " << tables;
}

}  // namespace
