#pragma once

#include "foundation/localisation/TextFontAsset.h"

// How text drawn with one font asset is spaced, in the text element's spacing units.
struct FontCustomizationConfig {
    struct FontCustomizationData {
        float characterSpacing = 0.0f;
        float wordSpacing = 0.0f;
        float lineSpacing = 0.0f;
        float paragraphSpacing = 0.0f;

        bool operator==(const FontCustomizationData&) const = default;
    };

    TextFontAssetPtr fontAsset;
    FontCustomizationData fontSettings;
};
