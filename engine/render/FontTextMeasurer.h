#pragma once

#include "engine/render/TextLayout.h"
#include "engine/ui/ITextMeasurer.h"

namespace engine {

class FontCache;

// The UI's text measurer over the render fonts, so UI layout and drawing agree: font sizes are
// rounded to whole pixels, spacings converted from hundredths of an em to pixels, an empty font
// name means FontCache::kLatin. Main thread.
class FontTextMeasurer : public ui::ITextMeasurer {
public:
    explicit FontTextMeasurer(FontCache& fonts);
    FontTextMeasurer();

    glm::vec2 Measure(std::string_view text, const ui::TextStyle& style) override;
    float LineHeight(const ui::TextStyle& style) override;
    std::vector<ui::TextCharacterBox> LayoutCharacters(std::string_view text, const ui::TextStyle& style) override;

    // The render style for a UI style (left and top aligned, no wrapping).
    static TextStyle ToTextStyle(const ui::TextStyle& style);

private:
    FontCache& fonts_;
};

}  // namespace engine
