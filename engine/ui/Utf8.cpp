/*
 * Converts between UTF-8 bytes and code points. The decoder reads one sequence and reports its
 * length, the appender writes one code point as one to four bytes, and the counter steps through a
 * text by the decoder's lengths.
 */
#include "engine/ui/Utf8.h"

namespace engine::ui {

char32_t DecodeUtf8(std::string_view text, size_t offset, size_t& length) {
    constexpr char32_t kReplacement = 0xFFFD;
    length = 1;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    if (lead < 0x80) return lead;
    size_t count = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // The whole sequence must fit before any continuation byte is read. The caller must pass an
    // offset inside the text.
    if (offset + count > text.size()) return kReplacement;
    for (size_t i = 1; i < count; ++i) {
        const unsigned char next = byte(offset + i);
        if ((next & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. C1 BF decodes to 0x7F,
    // below the two-byte minimum 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    length = count;
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6, then 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t CountCodePoints(std::string_view text) {
    size_t count = 0;
    // Ends because the decoder's length is at least 1.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        DecodeUtf8(text, i, length);
        ++count;
    }
    return count;
}

}  // namespace engine::ui
