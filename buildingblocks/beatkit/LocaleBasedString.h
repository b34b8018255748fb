#pragma once

#include "engine/localization/Locale.h"
#include "foundation/localisation/TextFontAsset.h"

#include <optional>
#include <string>
#include <vector>

namespace Rhythm {

// One text in one locale, with the font to show it in.
struct LocaleStringStruct {
    engine::Locale locale;
    std::string str;
    TextFontAssetPtr font;
};

// A text per locale.
struct LocaleBasedString {
    std::optional<std::vector<LocaleStringStruct>> list;

    // The stored list, or a new empty one when none is stored.
    std::vector<LocaleStringStruct> GetList() const { return list.value_or(std::vector<LocaleStringStruct>{}); }
};

}  // namespace Rhythm
