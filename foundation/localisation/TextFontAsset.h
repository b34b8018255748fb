#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// A font for text elements: a face of a font file. Immutable; shared by every element that uses it.
// Its hash code stands for the asset wherever spacing decisions compare fonts.
class TextFontAsset {
public:
    TextFontAsset(std::string name, std::filesystem::path file, int faceIndex = 0);

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    // The face inside a collection file (.ttc); 0 for a single-face file.
    int faceIndex() const { return faceIndex_; }
    // Derived from name, file and face: two assets with the same three have the same hash.
    int32_t GetHashCode() const { return hashCode_; }

private:
    std::string name_;
    std::filesystem::path file_;
    int faceIndex_;
    int32_t hashCode_;
};

using TextFontAssetPtr = std::shared_ptr<const TextFontAsset>;
