#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace Rhythm {

// A text file shipped with the app or loaded from remote content (beatmaps, say): its name and
// its whole contents, bytes as they are.
struct TextAsset {
    std::string name;
    std::string text;

    // The file at `path`, named after its file name; nullptr with a logged error when it cannot be
    // read.
    static std::shared_ptr<TextAsset> Load(const std::filesystem::path& path);
};

}  // namespace Rhythm
