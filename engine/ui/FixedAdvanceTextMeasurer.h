#pragma once

#include "engine/ui/ITextMeasurer.h"

namespace engine::ui {

// Every code point advances by `advanceEm` × font size and every line is `lineHeightEm` × font
// size high, whatever the font: deterministic layout for headless runs and tests, and the
// fallback when no font measurer is installed.
class FixedAdvanceTextMeasurer final : public ITextMeasurer {
public:
    explicit FixedAdvanceTextMeasurer(float advanceEm = 0.5f, float lineHeightEm = 1.2f)
        : advanceEm_(advanceEm), lineHeightEm_(lineHeightEm) {}

    glm::vec2 Measure(std::string_view text, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;
    std::vector<TextCharacterBox> LayoutCharacters(std::string_view text, const TextStyle& style) override;

private:
    float advanceEm_;
    float lineHeightEm_;
};

}  // namespace engine::ui
