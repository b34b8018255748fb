#pragma once

#include "engine/localization/Locale.h"
#include "foundation/localisation/TextFontAsset.h"
#include "foundation/util/EnumDictionary.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <vector>

// The fonts of one language, for screen-space UI text and for text placed in the game world.
// Loaded from remote content; immutable once loaded.
class LocalizationFontBundle {
public:
    enum class LocalizationFontType {
        Title = 0,
        Heading = 1,
        Content = 2,
    };

    engine::Locale locale;
    // Keyed by every font type; an empty entry means "use the fallback of the same kind".
    Trova::Util::EnumDictionary<LocalizationFontType, TextFontAssetPtr> fontTypeAssetDictUI;
    Trova::Util::EnumDictionary<LocalizationFontType, TextFontAssetPtr> fontTypeAssetDictWorldSpace;
    TextFontAssetPtr fallbackFontAssetUI;
    TextFontAssetPtr fallbackFontAssetWorldSpace;

    TextFontAssetPtr GetFontAsset(LocalizationFontType type, bool isWorldSpace) const;

    // A bundle from its content file:
    //   {"locale": "ja",
    //    "ui": {"Title": {"name": "NotoSansCJK-Bold JP", "file": "/usr/share/fonts/...ttc", "face": 0}, ...},
    //    "worldSpace": {...}, "fallbackUI": {...}, "fallbackWorldSpace": {...}}
    // Font files must lie inside one of `fontFolders` (absolute, no "." or ".." parts), since the
    // file comes from downloaded content. Throws std::runtime_error naming what is wrong.
    static std::shared_ptr<const LocalizationFontBundle> FromJson(const nlohmann::json& document,
                                                                  const std::vector<std::filesystem::path>& fontFolders);
    // The folder of the system's fonts, where the Debian font packages install.
    static std::vector<std::filesystem::path> SystemFontFolders();
    // The Latin font used when a language's own bundle cannot be had at start-up.
    static std::shared_ptr<const LocalizationFontBundle> BuiltInLatin();
};

namespace Trova::Util {
template <>
struct EnumValues<LocalizationFontBundle::LocalizationFontType> {
    static std::span<const LocalizationFontBundle::LocalizationFontType> Get() {
        static constexpr LocalizationFontBundle::LocalizationFontType values[] = {
            LocalizationFontBundle::LocalizationFontType::Title, LocalizationFontBundle::LocalizationFontType::Heading,
            LocalizationFontBundle::LocalizationFontType::Content};
        return values;
    }
};
}  // namespace Trova::Util
