#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The app's folders. Each call reads the environment again, so a test can point them elsewhere
// before use. Thread-safe.
//
// - persistent data: JH_DATA_DIR, else $XDG_DATA_HOME/jollyhop, else ~/.local/share/jollyhop;
// - temporary cache: JH_CACHE_DIR, else $XDG_CACHE_HOME/jollyhop, else ~/.cache/jollyhop;
// - streaming assets (read-only, the installed assets/ folder): JH_ASSETS_DIR, else
//   $JH_SOURCE_DIR/assets, else the first of <exe dir>/assets, <exe dir>/../share/jollyhop/assets
//   and an assets/ folder in an ancestor of the executable's folder (a build tree in the repository).
class AppPaths {
public:
    // Created (with parents) on first use; throws StorageException when that fails.
    static std::filesystem::path PersistentDataPath();
    static std::filesystem::path TemporaryCachePath();
    // Not created: it is installed content. Throws StorageException when no candidate exists.
    static std::filesystem::path StreamingAssetsPath();

    static std::string Combine(std::string_view first, std::string_view second);
    static std::string GetFileName(std::string_view path);
};

}  // namespace engine
