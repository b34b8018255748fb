/*
 * Compares the whole culture name, so a longer one such as "zh-Hant-TW" gets the fallback font,
 * not the Traditional Chinese one.
 */
#include "foundation/localisation/LocalizationFontSettings.h"

TextFontAssetPtr LocalizationFontSettings::GetLocaleFont(const engine::Locale& locale) const {
    const std::string& culture = locale.CultureName();
    if (culture == "zh-Hant") return traditionalChineseFontAsset;
    if (culture == "zh-Hans") return simplifiedChineseFontAsset;
    if (culture == "en") return englishFontAsset;
    return fallbackFontAsset;
}
