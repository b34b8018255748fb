#pragma once

#include "engine/render/Font.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Fonts by name and pixel size, each with its glyph atlas, kept for the cache's life. Names are
// font file names without extension ("DejaVuSans", "DejaVuSans-Bold", "NotoSansCJK-Regular") or
// the short forms kLatin and kCjk, found under the system font folders (/usr/share/fonts,
// /usr/local/share/fonts, ~/.local/share/fonts); an absolute path to a font file works too.
// A font that cannot be found or opened logs one error per name and is replaced by kLatin; with
// no usable font file at all, glyphs are drawn as boxes. Glyphs missing from a face come from
// kCjk. Main thread.
class FontCache {
public:
    static constexpr const char* kLatin = "DejaVuSans";
    static constexpr const char* kCjk = "NotoSansCJK";
    static constexpr int kMaxPixelSize = 400;

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The process's cache, made on first use.
    static FontCache& Shared();

    // `pixelSize` is clamped to 1..kMaxPixelSize.
    Font& Get(std::string_view name, int pixelSize);
    // The font file for a name, "" when none is installed.
    std::string FindFontFile(std::string_view name);

private:
    void IndexFontFolders();

    bool ttfReady_ = false;
    bool indexed_ = false;
    std::map<std::string, std::string> files_;  // file stem -> path
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
    std::set<std::string> reported_;
};

}  // namespace engine
