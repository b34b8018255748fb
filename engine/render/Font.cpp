/*
 * Turns code points into glyphs packed into atlas pages. GetGlyph looks in the glyph map first; on
 * a miss Rasterise picks a face through FaceFor, renders and crops the glyph, and Place copies it
 * into the newest page at the shelf position. Place fills in only the page and rectangle, so
 * Rasterise adds the advance and offsets afterwards. Pages and glyphs are kept until the font is
 * destroyed, so the page index in a cached glyph stays valid.
 */
#include "engine/render/Font.h"

#include "engine/base/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace engine {

Font::Font(std::string name, int pixelSize, TTF_Font* face, std::string fallbackPath)
    : name_(std::move(name)), pixelSize_(pixelSize), face_(face), fallbackPath_(std::move(fallbackPath)) {
    if (face_) {
        ascent_ = TTF_FontAscent(face_);
        // SDL_ttf reports the descent as a negative number, while descent() promises a positive
        // one.
        descent_ = -TTF_FontDescent(face_);
        lineHeight_ = TTF_FontLineSkip(face_);
    } else {
        // Four fifths of the size, rounded up, go above the baseline and the rest below: size 16
        // gives ascent 13, descent 3 and line height 18.
        ascent_ = (pixelSize_ * 4 + 4) / 5;
        descent_ = pixelSize_ - ascent_;
        lineHeight_ = pixelSize_ + pixelSize_ / 6;
    }
}

Font::~Font() {
    if (face_) TTF_CloseFont(face_);
    if (fallback_) TTF_CloseFont(fallback_);
}

const Glyph& Font::GetGlyph(char32_t codePoint) {
    auto found = glyphs_.find(codePoint);
    if (found != glyphs_.end()) return found->second;
    // Glyphs without pixels are stored too, so a failed render is not tried again. References into
    // an unordered_map survive later inserts, so a returned glyph stays valid.
    return glyphs_.emplace(codePoint, Rasterise(codePoint)).first->second;
}

int Font::Kerning(char32_t previous, char32_t next) {
    if (!face_ || previous == 0) return 0;
    // Kerning is defined within one face, so a pair with a glyph from the fallback gets none.
    if (!TTF_GlyphIsProvided32(face_, previous) || !TTF_GlyphIsProvided32(face_, next)) return 0;
    return TTF_GetFontKerningSizeGlyphs32(face_, previous, next);
}

TTF_Font* Font::FaceFor(char32_t codePoint) {
    if (!face_) return nullptr;
    if (TTF_GlyphIsProvided32(face_, codePoint)) return face_;
    if (!fallbackTried_ && !fallbackPath_.empty()) {
        // Set before opening, so a file that cannot be opened is tried and logged once.
        fallbackTried_ = true;
        fallback_ = TTF_OpenFont(fallbackPath_.c_str(), pixelSize_);
        if (!fallback_) LogWarning("Font: cannot open fallback font '" + fallbackPath_ + "': " + TTF_GetError());
    }
    if (fallback_ && TTF_GlyphIsProvided32(fallback_, codePoint)) return fallback_;
    return face_;  // draws the face's missing-glyph box
}

Glyph Font::Rasterise(char32_t codePoint) {
    TTF_Font* face = FaceFor(codePoint);
    if (!face) {
        // Hollow box the size of a capital letter; spaces stay empty.
        Glyph box;
        // At size 16 the box is 9 wide and 13 high, and the pen moves 11.
        const int w = std::max(2, pixelSize_ * 3 / 5), h = std::max(2, ascent_);
        box.advance = w + std::max(1, pixelSize_ / 8);
        if (codePoint == U' ' || codePoint == U'\t') return box;
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * lineHeight_, 0);
        const int top = ascent_ - h;
        const int stroke = std::max(1, pixelSize_ / 16);
        for (int y = top; y < top + h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool edge = x < stroke || x >= w - stroke || y < top + stroke || y >= top + h - stroke;
                if (edge) alpha[static_cast<size_t>(y) * w + x] = 255;
            }
        }
        // The bitmap spans the whole line height with the box already in position, so both offsets
        // stay 0.
        Glyph placed = Place(w, lineHeight_, alpha);
        placed.advance = box.advance;
        return placed;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    TTF_GlyphMetrics32(face, codePoint, &minX, &maxX, &minY, &maxY, &advance);
    Glyph glyph;
    glyph.advance = advance;
    // A space ends here but keeps its advance.
    if (maxX <= minX || maxY <= minY) return glyph;  // nothing to draw
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face, codePoint, white);
    if (!rendered) return glyph;
    // This format puts alpha in the top byte of each pixel, which the shift by 24 below relies on.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return glyph;
    std::vector<uint8_t> alpha(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes and can exceed four times the width, so the row start is found in
        // bytes before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) alpha[static_cast<size_t>(y) * surface->w + x] = row[x] >> 24;
    }
    SDL_UnlockSurface(surface);
    // A fallback face has its own ascent; shift its glyph so both share this font's baseline.
    const int shift = face == face_ ? 0 : ascent_ - TTF_FontAscent(face);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    // Only the covered part goes into the atlas: less atlas space and fewer blended pixels.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (alpha[static_cast<size_t>(y) * w + x] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    // x1 is still -1 when no pixel had coverage.
    if (x1 < 0) return glyph;
    const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y) {
        std::copy_n(&alpha[static_cast<size_t>(y + y0) * w + x0], cw, &cropped[static_cast<size_t>(y) * cw]);
    }
    Glyph placed = Place(cw, ch, cropped);
    placed.advance = advance;
    // The rendered surface starts at the pen, or further left for a glyph that overhangs it: minX
    // -2 with x0 0 gives -2, minX 3 with x0 3 gives 3.
    placed.offsetX = std::min(0, minX) + x0;
    placed.offsetY = shift + y0;
    return placed;
}

Glyph Font::Place(int sourceWidth, int sourceHeight, const std::vector<uint8_t>& alpha) {
    Glyph glyph;
    // Leaves room for one free pixel on each side of a page; a larger glyph loses its right and
    // bottom parts.
    const int width = std::min(sourceWidth, kPageSize - 2);
    const int height = std::min(sourceHeight, kPageSize - 2);
    // Starts a new shelf below the tallest glyph of the current one. A glyph 20 wide still fits at
    // x 1003 (1003 + 20 + 1 = 1024) but not at 1004.
    if (pages_.empty() || shelfX_ + width + 1 > kPageSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + height + 1 > kPageSize) {
        auto page = std::make_shared<Texture>(kPageSize, kPageSize);
        page->SetName(name_ + " atlas " + std::to_string(pages_.size()));
        pages_.push_back(std::move(page));
        shelfX_ = 1;
        shelfY_ = 1;
        shelfHeight_ = 0;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Source rows are sourceWidth apart even when the copy is narrower, so a cut glyph
            // does not skew.
            p[3] = alpha[static_cast<size_t>(y) * sourceWidth + x];
        }
    }
    glyph.page = static_cast<int>(pages_.size()) - 1;
    pages_.back()->SetPixels(shelfX_, shelfY_, width, height, rgba.data());
    glyph.rect = {shelfX_, shelfY_, width, height};
    shelfX_ += width + 1;
    shelfHeight_ = std::max(shelfHeight_, height);
    return glyph;
}

}  // namespace engine
