#pragma once

#include <string_view>
#include <vector>

namespace engine {

// One decoded code point and where its bytes start in the source text.
struct Utf8CodePoint {
    char32_t value;
    size_t offset;
};

// UTF-8 decoding for text drawing. Every invalid or truncated sequence, overlong form, surrogate
// or value above U+10FFFF becomes one U+FFFD (per maximal invalid subpart), so any byte string
// can be drawn.
class Utf8 {
public:
    static constexpr char32_t kReplacement = 0xFFFD;
    static std::vector<Utf8CodePoint> Decode(std::string_view text);
};

}  // namespace engine
