/*
 * Finds font files by name and opens a face once for each name and size. Get checks its map,
 * resolves the name through FindFontFile, which scans the font folders on first need, then tries
 * the named face, then kLatin, and finally builds a Font without a face. The result is stored
 * under the name as given and the clamped size, so a replacement is remembered as well and not
 * looked up again.
 */
#include "engine/render/FontCache.h"

#include "engine/base/Log.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

namespace fs = std::filesystem;

// kLatin is already a file stem; only kCjk needs translating.
std::string Alias(std::string_view name) {
    if (name == FontCache::kCjk) return "NotoSansCJK-Regular";
    return std::string(name);
}

bool IsFontFile(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

}  // namespace

FontCache::FontCache() {
    if (TTF_Init() == 0) {
        ttfReady_ = true;
    } else {
        LogError(std::string("FontCache: SDL_ttf failed to start, text is drawn as boxes: ") + TTF_GetError());
    }
}

FontCache::~FontCache() {
    // The fonts close their faces when destroyed, which must happen before TTF_Quit.
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

FontCache& FontCache::Shared() {
    static FontCache cache;
    return cache;
}

void FontCache::IndexFontFolders() {
    // The walk runs once, so fonts installed later are not found by name.
    indexed_ = true;
    std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) roots.push_back(fs::path(home) / ".local/share/fonts");
    for (const fs::path& root : roots) {
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        // A folder that does not exist sets ec, which skips the loop for that root.
        for (; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || !IsFontFile(it->path())) continue;
            // emplace keeps the first path for a stem, so /usr/share/fonts wins over the home
            // folder.
            files_.emplace(it->path().stem().string(), it->path().string());
        }
    }
}

std::string FontCache::FindFontFile(std::string_view name) {
    const fs::path asPath(name);
    if (asPath.is_absolute()) {
        std::error_code ec;
        return fs::is_regular_file(asPath, ec) && IsFontFile(asPath) ? asPath.string() : std::string();
    }
    if (!indexed_) IndexFontFolders();
    auto found = files_.find(Alias(name));
    return found == files_.end() ? std::string() : found->second;
}

Font& FontCache::Get(std::string_view name, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(std::string(name), pixelSize);
    if (auto found = fonts_.find(key); found != fonts_.end()) return *found->second;

    const std::string cjkPath = FindFontFile(kCjk);
    TTF_Font* face = nullptr;
    if (ttfReady_) {
        std::string path = FindFontFile(name);
        if (!path.empty()) {
            face = TTF_OpenFont(path.c_str(), pixelSize);
            // insert reports true only for a new name, so other sizes of the same font do not log
            // again.
            if (!face && reported_.insert(key.first).second) {
                LogError("FontCache: cannot open font '" + key.first + "' (" + path + "): " + TTF_GetError() +
                         "; using '" + kLatin + "'");
            }
        } else if (reported_.insert(key.first).second) {
            LogError("FontCache: font '" + key.first + "' is not installed; using '" + kLatin + "'");
        }
        if (!face && name != kLatin) {
            std::string latin = FindFontFile(kLatin);
            if (!latin.empty()) face = TTF_OpenFont(latin.c_str(), pixelSize);
        }
        // The newline prefix keeps this entry apart from the one for kLatin requested by name.
        if (!face && reported_.insert(std::string("\n") + kLatin).second) {
            LogError(std::string("FontCache: fallback font '") + kLatin + "' is missing too; text is drawn as boxes");
        }
    }
    // Without a face, FaceFor returns before it looks at the fallback, so no path is passed.
    auto font = std::make_unique<Font>(key.first, pixelSize, face, face ? cjkPath : std::string());
    // Taken before the move; the font keeps its heap address, so the reference lasts as long as
    // the cache.
    Font& ref = *font;
    fonts_.emplace(std::move(key), std::move(font));
    return ref;
}

}  // namespace engine
