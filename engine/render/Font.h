#pragma once

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One rasterised glyph: where it sits in an atlas page and how it is placed on a line.
struct Glyph {
    int page = -1;        // atlas page, -1 for a glyph with no pixels (a space)
    glm::ivec4 rect{0};   // x, y, width, height in the page, pixels from the top-left
    int offsetX = 0;      // left edge relative to the pen position
    int offsetY = 0;      // top edge relative to the line top
    int advance = 0;      // pen movement
};

// A font face at one pixel size with its glyph atlas: glyphs are rasterised on first use into
// 1024x1024 RGBA pages (white, coverage in alpha) that text drawing tints. A code point the face
// lacks comes from the fallback face (CJK) when there is one. With no face at all (no font file
// could be opened) every glyph is a hollow box, so text stays visible. Made by FontCache; main
// thread.
class Font {
public:
    static constexpr int kPageSize = 1024;

    // Takes ownership of `face` (null: boxes only). The face at `fallbackPath` is opened on
    // first need.
    Font(std::string name, int pixelSize, TTF_Font* face, std::string fallbackPath);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    int pixelSize() const { return pixelSize_; }
    // Pixels above the baseline, below it (positive), and from one baseline to the next.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineHeight() const { return lineHeight_; }
    bool hasFace() const { return face_ != nullptr; }

    const Glyph& GetGlyph(char32_t codePoint);
    int Kerning(char32_t previous, char32_t next);
    const std::shared_ptr<Texture>& page(int index) const { return pages_[static_cast<size_t>(index)]; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    Glyph Rasterise(char32_t codePoint);
    Glyph Place(int sourceWidth, int sourceHeight, const std::vector<uint8_t>& alpha);
    TTF_Font* FaceFor(char32_t codePoint);

    std::string name_;
    int pixelSize_;
    TTF_Font* face_;
    std::string fallbackPath_;
    TTF_Font* fallback_ = nullptr;
    bool fallbackTried_ = false;
    int ascent_ = 0;
    int descent_ = 0;
    int lineHeight_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::shared_ptr<Texture>> pages_;
    // Shelf packing in the last page.
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
};

}  // namespace engine
