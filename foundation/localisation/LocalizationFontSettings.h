#pragma once

#include "engine/localization/Locale.h"
#include "foundation/localisation/TextFontAsset.h"

#include <memory>

// The four fonts of the older font switching, chosen by the culture name of the language.
struct LocalizationFontSettings {
    TextFontAssetPtr traditionalChineseFontAsset;
    TextFontAssetPtr simplifiedChineseFontAsset;
    TextFontAssetPtr englishFontAsset;
    TextFontAssetPtr fallbackFontAsset;

    // "zh-Hant", "zh-Hans" and "en" get their fonts; any other language (Japanese too), or none,
    // the fallback.
    TextFontAssetPtr GetLocaleFont(const engine::Locale& locale) const;
};
