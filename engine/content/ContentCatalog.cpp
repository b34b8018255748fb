/*
 * Turns the catalogue's JSON text into a map of entries and answers lookups on it. Loading reads
 * the whole file and passes it to Parse, which settles the base location first because ParseEntry
 * needs it to build file locations. A document of the wrong shape throws at once, while a fault
 * inside one entry is stored there and thrown only when Resolve reaches it. Find and Resolve hand
 * out pointers into the map, so the catalogue must outlive them.
 */
#include "engine/content/ContentCatalog.h"

#include "engine/content/ContentException.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

bool HasScheme(std::string_view location) { return location.find("://") != std::string_view::npos; }

// A cache path must stay inside the cache folder whatever the folder is: relative, no empty, "."
// or ".." parts, no backslashes (a path from another system), no NUL.
bool IsContainedPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    // Checks the parts between slashes one by one. The bound is <= so that a trailing slash shows
    // up as an empty last part: for "a/" the second round starts at 2, equal to the size, and
    // refuses the path.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

ContentEntry ParseEntry(const std::string& key, const nlohmann::json& json, const std::string& baseLocation) {
    ContentEntry entry;
    entry.key = key;
    // Returns a copy of the entry as filled so far, so a refused entry can still hold files and
    // dependencies read before the fault. Users must test `error` before using the lists.
    auto refuse = [&](std::string why) {
        entry.error = "content entry '" + key + "' is refused: " + why;
        return entry;
    };
    if (!json.is_object()) return refuse("not an object");
    if (json.contains("scene")) {
        if (!json["scene"].is_string()) return refuse("\"scene\" is not a text");
        entry.scene = json["scene"].get<std::string>();
        entry.type = "scene";
    } else {
        const auto& type = json.value("type", nlohmann::json("asset"));
        if (!type.is_string()) return refuse("\"type\" is not a text");
        entry.type = type.get<std::string>();
    }
    for (const auto& dependency : json.value("dependencies", nlohmann::json::array())) {
        if (!dependency.is_string()) return refuse("a dependency is not a key");
        entry.dependencies.push_back(dependency.get<std::string>());
    }
    const auto& files = json.value("files", nlohmann::json::array());
    if (!files.is_array()) return refuse("\"files\" is not a list");
    for (const auto& file : files) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string()) {
            return refuse("a file has no path");
        }
        ContentFile content;
        content.path = file["path"].get<std::string>();
        if (!IsContainedPath(content.path)) return refuse("path '" + content.path + "' leaves the cache folder");
        // The presence test must come first, since reading a missing member of a const JSON object
        // is not allowed. A size of 0 is valid; -1, 1.5 and "12" are refused.
        if (!file.contains("size") || !file["size"].is_number_integer() || file["size"].get<int64_t>() < 0) {
            return refuse("file '" + content.path + "' has no size in bytes");
        }
        content.size = file["size"].get<int64_t>();
        if (file.contains("location")) {
            if (!file["location"].is_string()) return refuse("file '" + content.path + "' has a bad location");
            content.location = file["location"].get<std::string>();
        } else {
            if (baseLocation.empty()) return refuse("file '" + content.path + "' has no location");
            // Parse has stripped trailing slashes from the base, so "/data/c" and "a/b.bin" join
            // to "/data/c/a/b.bin".
            content.location = baseLocation + "/" + content.path;
        }
        entry.files.push_back(std::move(content));
    }
    return entry;
}

}  // namespace

ContentCatalog ContentCatalog::Parse(std::string_view text, const std::filesystem::path& catalogFolder) {
    // The false turns parse exceptions off: bad JSON comes back as a discarded value, which the
    // next test catches.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw ContentException("content catalogue is not a JSON object");
    }
    std::string base;
    if (document.contains("location")) {
        if (!document["location"].is_string()) throw ContentException("content catalogue \"location\" is not a text");
        base = document["location"].get<std::string>();
        // Only a relative path is joined to the catalogue's folder: under "/app/content",
        // "../files/" becomes "/app/files/", and the loop below strips the last slash. An empty
        // base stays empty, so files without their own location are refused later.
        if (!base.empty() && !HasScheme(base) && std::filesystem::path(base).is_relative()) {
            base = (catalogFolder / base).lexically_normal().string();
        }
        while (base.size() > 1 && base.back() == '/') base.pop_back();
    }
    const auto& entries = document.value("entries", nlohmann::json::object());
    if (!entries.is_object()) throw ContentException("content catalogue \"entries\" is not an object");
    ContentCatalog catalog;
    for (const auto& [key, json] : entries.items()) catalog.entries_.emplace(key, ParseEntry(key, json, base));
    return catalog;
}

ContentCatalog ContentCatalog::LoadFromFile(const std::filesystem::path& file) {
    std::error_code error;
    std::ifstream stream(file, std::ios::binary);
    // Directories are tested for separately because some systems let one be opened as a stream and
    // fail only on reading.
    if (std::filesystem::is_directory(file, error) || !stream.is_open()) {
        throw ContentException("content catalogue '" + file.string() + "' cannot be read");
    }
    std::stringstream text;
    text << stream.rdbuf();
    try {
        return Parse(text.str(), file.parent_path());
    } catch (const ContentException& failure) {
        throw ContentException("content catalogue '" + file.string() + "': " + failure.what());
    }
}

const ContentEntry* ContentCatalog::Find(std::string_view key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

// Walks the dependencies depth first with an explicit stack. For A needing B and C, and B needing
// C, the stack goes A, then C B, then C C, and the result is A, B, C.
std::vector<const ContentEntry*> ContentCatalog::Resolve(std::string_view key) const {
    std::vector<const ContentEntry*> order;
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> pending{std::string(key)};
    while (!pending.empty()) {
        std::string next = std::move(pending.back());
        pending.pop_back();
        // A key can be pushed several times before its first visit. Testing on removal drops the
        // repeats and also ends dependency cycles.
        if (!seen.insert(next).second) continue;
        const ContentEntry* entry = Find(next);
        if (!entry) {
            if (next == key) throw ContentException("unknown content key '" + next + "'");
            throw ContentException("unknown content key '" + next + "' (a dependency of '" + std::string(key) + "')");
        }
        if (!entry->error.empty()) throw ContentException(entry->error);
        order.push_back(entry);
        // Pushed in reverse, so the first listed dependency ends on top and is visited next.
        for (auto it = entry->dependencies.rbegin(); it != entry->dependencies.rend(); ++it) pending.push_back(*it);
    }
    return order;
}

std::vector<std::string> ContentCatalog::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
}

}  // namespace engine
