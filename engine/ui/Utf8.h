#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

// Decodes the code point at `offset` and returns it, setting `length` to the bytes it used. A
// malformed or truncated sequence yields U+FFFD with a length of 1, so every byte is consumed.
char32_t DecodeUtf8(std::string_view text, size_t offset, size_t& length);
void AppendUtf8(std::string& out, char32_t codePoint);
// Code points in `text`, malformed bytes counting one each.
size_t CountCodePoints(std::string_view text);

}  // namespace engine::ui
