#pragma once

#include "foundation/localisation/FontCustomizationConfig.h"
#include "foundation/localisation/TextFontAsset.h"

#include <string>

// What the localised text components drive on a text element: font, spacing and text. The UI
// tree's and the world's text components implement it; the localised components find it on their
// own object. Main thread.
class ILocalizedTextTarget {
public:
    virtual ~ILocalizedTextTarget() = default;

    // None when the element has no font yet.
    virtual TextFontAssetPtr fontAsset() const = 0;
    virtual void SetFontAsset(TextFontAssetPtr font) = 0;
    virtual FontCustomizationConfig::FontCustomizationData spacing() const = 0;
    // Character, word, line and paragraph spacing, as one change.
    virtual void SetSpacing(const FontCustomizationConfig::FontCustomizationData& spacing) = 0;
    virtual void SetText(const std::string& text) = 0;
    // Lays the text out again now rather than at the next draw.
    virtual void ForceMeshUpdate() = 0;
};
