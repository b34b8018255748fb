/*
 * Computes the hash code once, at construction, from the three identifying values.
 */
#include "foundation/localisation/TextFontAsset.h"

#include <functional>

TextFontAsset::TextFontAsset(std::string name, std::filesystem::path file, int faceIndex)
    : name_(std::move(name)), file_(std::move(file)), faceIndex_(faceIndex) {
    // The newlines keep "ab" + "c" distinct from "a" + "bc".
    size_t hash = std::hash<std::string>{}(name_ + '\n' + file_.string() + '\n' + std::to_string(faceIndex_));
    hashCode_ = static_cast<int32_t>(static_cast<uint32_t>(hash ^ (hash >> 32)));
}
