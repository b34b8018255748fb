/*
 * Reads a whole file into memory and reports failure by log and null.
 */
#include "buildingblocks/kit/TextAsset.h"

#include "engine/base/Log.h"

#include <fstream>
#include <sstream>

namespace Rhythm {

std::shared_ptr<TextAsset> TextAsset::Load(const std::filesystem::path& path) {
    // With an error code the file check reports failure by returning false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        engine::LogError("TextAsset: no file " + path.string());
        return nullptr;
    }
    // Binary mode keeps line endings as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in || !contents) {
        engine::LogError("TextAsset: cannot read " + path.string());
        return nullptr;
    }
    auto asset = std::make_shared<TextAsset>();
    asset->name = path.filename().string();
    // The rvalue str() can hand over the buffer without a copy.
    asset->text = std::move(contents).str();
    return asset;
}

}  // namespace Rhythm
