/*
 * Turns bytes into code points in one forward pass. The lead byte fixes the sequence length and
 * the range of the second byte, then each continuation byte adds six bits.
 */
#include "engine/render/Utf8.h"

namespace engine {

std::vector<Utf8CodePoint> Utf8::Decode(std::string_view text) {
    std::vector<Utf8CodePoint> out;
    // A code point takes at least one byte, so this is enough room for the whole result.
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const size_t start = i;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back({lead, start});
            ++i;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        // Bounds of the second byte exclude overlong forms and surrogates up front.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back({kReplacement, start});
            ++i;
            continue;
        }
        ++i;
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            if (i >= n) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i]);
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            // The offending byte is not consumed, so the outer loop reads it again as a lead: E2
            // 82 41 gives U+FFFD and then 'A'.
            if (next < lo || next > hi) {
                valid = false;
                break;
            }
            // E2 82 AC: 0x2, then 0x82, then 0x20AC.
            value = (value << 6) | (next & 0x3F);
            ++i;
        }
        out.push_back({valid ? value : kReplacement, start});
    }
    return out;
}

}  // namespace engine
