/*
 * Folder locations are worked out from environment variables, the user's home and the place of the
 * executable. The two writable folders share one lookup, XdgFolder, and are created before they
 * are returned. The assets folder is searched for among candidates in order of priority and is
 * never created. Nothing is cached, so a folder that vanishes is made or searched for again at the
 * next call.
 */
#include "engine/storage/AppPaths.h"

#include "engine/storage/StorageException.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kAppFolder = "jollyhop";

// An unset variable and an empty one give the same result, so callers test for empty alone.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // The returned entry lives in storage owned by the C library; the path copies the string out
    // before returning.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    throw StorageException("AppPaths: no home folder (HOME is unset and the user has no entry)");
}

std::filesystem::path Ensure(const std::filesystem::path& folder, const char* what) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The second test guards against a path that exists without being a folder.
    if (error || !std::filesystem::is_directory(folder)) {
        throw StorageException(std::string("AppPaths: cannot create the ") + what + " folder '" + folder.string() +
                               "': " + (error ? error.message() : "not a folder"));
    }
    return folder;
}

std::filesystem::path XdgFolder(const char* overrideVariable, const char* xdgVariable, const char* homeRelative) {
    std::string direct = Environment(overrideVariable);
    // The override is the complete folder: the app's name is not added to it, unlike the two
    // fallbacks below.
    if (!direct.empty()) return direct;
    std::string xdg = Environment(xdgVariable);
    // The XDG rules ignore relative values.
    if (!xdg.empty() && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / kAppFolder;
    return HomeFolder() / homeRelative / kAppFolder;
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    // On Linux this link names the running program. Failure gives an empty path, which drops the
    // candidates based on it.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path AppPaths::PersistentDataPath() {
    return Ensure(XdgFolder("JH_DATA_DIR", "XDG_DATA_HOME", ".local/share"), "persistent data");
}

std::filesystem::path AppPaths::TemporaryCachePath() {
    return Ensure(XdgFolder("JH_CACHE_DIR", "XDG_CACHE_HOME", ".cache"), "temporary cache");
}

std::filesystem::path AppPaths::StreamingAssetsPath() {
    std::string direct = Environment("JH_ASSETS_DIR");
    // An explicit folder is returned without checking that it exists.
    if (!direct.empty()) return direct;
    std::vector<std::filesystem::path> candidates;
    std::string source = Environment("JH_SOURCE_DIR");
    if (!source.empty()) candidates.push_back(std::filesystem::path(source) / "assets");
    std::filesystem::path exe = ExecutableFolder();
    if (!exe.empty()) {
        candidates.push_back(exe / "assets");
        candidates.push_back(exe.parent_path() / "share" / kAppFolder / "assets");
        // Starts one level above the executable's folder and stops before the root. For
        // /a/build/bin it adds /a/build/assets, then /a/assets.
        for (std::filesystem::path folder = exe.parent_path(); !folder.empty() && folder != folder.parent_path();
             folder = folder.parent_path()) {
            candidates.push_back(folder / "assets");
        }
    }
    std::error_code error;
    for (const auto& candidate : candidates) {
        // A candidate that cannot be examined counts as absent, and the search goes on.
        if (std::filesystem::is_directory(candidate, error)) return candidate;
    }
    throw StorageException("AppPaths: no streaming-assets folder found (set JH_ASSETS_DIR)");
}

std::string AppPaths::Combine(std::string_view first, std::string_view second) {
    // An absolute second path replaces the first: "/a" and "/b" give "/b".
    return (std::filesystem::path(first) / std::filesystem::path(second)).string();
}

std::string AppPaths::GetFileName(std::string_view path) { return std::filesystem::path(path).filename().string(); }

}  // namespace engine
