/*
 * Builds a language's font bundle from JSON and answers which font a text gets. FromJson reads the
 * two font maps and the two fallbacks through the same ParseFont checks, so one bad font rejects
 * the whole bundle. GetFontAsset then looks in the map for the text's kind and turns to that
 * kind's fallback when the entry is empty.
 */
#include "foundation/localisation/LocalizationFontBundle.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using FontType = LocalizationFontBundle::LocalizationFontType;

// The JSON member names and also the list of types read: a font type without a row here is never
// taken from a bundle file.
constexpr std::pair<FontType, const char*> kFontTypeNames[] = {
    {FontType::Title, "Title"},
    {FontType::Heading, "Heading"},
    {FontType::Content, "Content"},
};

// Compares whole path parts, not characters: with the folder "/usr/share/fonts",
// "/usr/share/fonts/a.ttf" is inside, but "/usr/share/fonts-extra/a.ttf" is not, because
// "fonts-extra" differs from "fonts".
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto fileIt = file.begin();
    for (const auto& part : folder) {
        // A folder written with a trailing slash ends in an empty part, which would match nothing
        // in the file's path.
        if (part.empty()) continue;
        if (fileIt == file.end() || *fileIt != part) return false;
        ++fileIt;
    }
    // The file needs at least one part beyond the folder, so the folder itself is not inside.
    return fileIt != file.end();
}

TextFontAssetPtr ParseFont(const nlohmann::json& json, const std::string& where,
                           const std::vector<std::filesystem::path>& fontFolders) {
    // Null is a valid font entry and leaves the slot empty, which GetFontAsset answers with the
    // fallback.
    if (json.is_null()) return nullptr;
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string() || !json.contains("file") ||
        !json["file"].is_string()) {
        throw std::runtime_error(where + " needs a \"name\" and a \"file\"");
    }
    std::filesystem::path file = json["file"].get<std::string>();
    // IsInside compares the parts as written, so "/usr/share/fonts/../x.ttf" would pass it; that
    // is why "." and ".." are refused here.
    bool clean = file.is_absolute();
    for (const auto& part : file) {
        if (part == "." || part == "..") clean = false;
    }
    bool allowed = false;
    for (const auto& folder : fontFolders) allowed = allowed || IsInside(file, folder);
    if (!clean || !allowed) throw std::runtime_error(where + ": font file '" + file.string() + "' is outside the font folders");
    int face = 0;
    if (json.contains("face")) {
        if (!json["face"].is_number_integer() || json["face"].get<int>() < 0) {
            throw std::runtime_error(where + ": \"face\" is not a face index");
        }
        face = json["face"].get<int>();
    }
    return std::make_shared<TextFontAsset>(json["name"].get<std::string>(), std::move(file), face);
}

void ParseFontMap(const nlohmann::json& document, const char* member,
                  Trova::Util::EnumDictionary<FontType, TextFontAssetPtr>& map,
                  const std::vector<std::filesystem::path>& fontFolders) {
    // A missing map is allowed, and so is a missing type within it; names other than those in
    // kFontTypeNames are ignored.
    if (!document.contains(member)) return;
    const auto& fonts = document[member];
    if (!fonts.is_object()) throw std::runtime_error(std::string("\"") + member + "\" is not an object");
    for (const auto& [type, name] : kFontTypeNames) {
        if (fonts.contains(name)) map[type] = ParseFont(fonts[name], std::string(member) + "." + name, fontFolders);
    }
}

}  // namespace

TextFontAssetPtr LocalizationFontBundle::GetFontAsset(LocalizationFontType type, bool isWorldSpace) const {
    const auto& map = isWorldSpace ? fontTypeAssetDictWorldSpace : fontTypeAssetDictUI;
    TextFontAssetPtr font;
    // An entry that exists but holds null falls through as well. The result is null when the
    // fallback is empty too.
    if (map.TryGetValue(type, font) && font) return font;
    return isWorldSpace ? fallbackFontAssetWorldSpace : fallbackFontAssetUI;
}

std::shared_ptr<const LocalizationFontBundle> LocalizationFontBundle::FromJson(
    const nlohmann::json& document, const std::vector<std::filesystem::path>& fontFolders) {
    if (!document.is_object()) throw std::runtime_error("a font bundle is a JSON object");
    if (!document.contains("locale") || !document["locale"].is_string()) {
        throw std::runtime_error("a font bundle needs a \"locale\" code");
    }
    auto bundle = std::make_shared<LocalizationFontBundle>();
    bundle->locale = engine::Locale::CreateLocale(document["locale"].get<std::string>());
    ParseFontMap(document, "ui", bundle->fontTypeAssetDictUI, fontFolders);
    ParseFontMap(document, "worldSpace", bundle->fontTypeAssetDictWorldSpace, fontFolders);
    // An absent fallback is read as null, so it stays empty instead of failing the bundle.
    bundle->fallbackFontAssetUI = ParseFont(document.value("fallbackUI", nlohmann::json()), "fallbackUI", fontFolders);
    bundle->fallbackFontAssetWorldSpace =
        ParseFont(document.value("fallbackWorldSpace", nlohmann::json()), "fallbackWorldSpace", fontFolders);
    return bundle;
}

std::vector<std::filesystem::path> LocalizationFontBundle::SystemFontFolders() { return {"/usr/share/fonts"}; }

std::shared_ptr<const LocalizationFontBundle> LocalizationFontBundle::BuiltInLatin() {
    // Built on the first call and shared from then on. It sets no fonts by type, so every type
    // resolves to the fallback font.
    static const std::shared_ptr<const LocalizationFontBundle> bundle = [] {
        auto latin = std::make_shared<LocalizationFontBundle>();
        latin->locale = engine::Locale::CreateLocale("en");
        auto font = std::make_shared<TextFontAsset>("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        latin->fallbackFontAssetUI = font;
        latin->fallbackFontAssetWorldSpace = font;
        return latin;
    }();
    return bundle;
}
