#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One file of a content entry: where it comes from and where it lives in the cache.
struct ContentFile {
    // Relative path inside the cache folder; never absolute, never with "." or ".." parts.
    std::string path;
    // Exact size in bytes; a cached file of another size is not the file.
    int64_t size = 0;
    // Where it is fetched from, before the location rewrite: an http(s) URL, a file:// URL or a
    // local path.
    std::string location;
};

// What a key names: its files, the keys it depends on, and for a scene the registered builder.
struct ContentEntry {
    std::string key;
    // "scene" when `scene` is set, else the entry's "type" ("asset" when none): picks the asset loader.
    std::string type;
    std::string scene;
    std::vector<ContentFile> files;
    std::vector<std::string> dependencies;
    // Why the entry is refused (a path that would leave the cache folder, a bad size); empty when
    // usable. Operations on a refused entry fail with this text.
    std::string error;
};

// The content catalogue, a JSON file:
//   {"location": "<base location>",
//    "entries": {"PartyLanding": {"scene": "PartyLanding", "dependencies": ["Shared"],
//                                 "files": [{"path": "PartyLanding/scene.json", "size": 1234,
//                                            "location": "<optional own location>"}]}, ...}}
// A file's location is its own "location", else the base location + "/" + its path. A base location
// without a scheme that is relative is taken relative to the catalogue's folder.
class ContentCatalog {
public:
    ContentCatalog() = default;

    // Throws ContentException when the text is not a catalogue at all. A bad entry does not fail
    // the catalogue: it is kept with its `error` set.
    static ContentCatalog Parse(std::string_view json, const std::filesystem::path& catalogFolder);
    static ContentCatalog LoadFromFile(const std::filesystem::path& file);

    // None for an unknown key.
    const ContentEntry* Find(std::string_view key) const;
    // The key and every key it depends on, transitively, each once, the key first. Throws
    // ContentException for an unknown or refused key anywhere in the chain.
    std::vector<const ContentEntry*> Resolve(std::string_view key) const;

    std::vector<std::string> Keys() const;

private:
    std::map<std::string, ContentEntry, std::less<>> entries_;
};

}  // namespace engine
