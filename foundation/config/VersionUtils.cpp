/*
 * Compares dotted versions by splitting each into 32-bit numbers and walking both lists until a
 * pair differs.
 */
#include "foundation/config/VersionUtils.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace {

// A 32-bit decimal with surrounding white space and a sign allowed; anything else reads as 0.
int32_t ParsePart(std::string_view text) {
    // The cast matters because isspace is undefined for negative char values.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars reads a minus sign but not a plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text and fit in 32 bits: "3b" and "99999999999" both give
    // 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::vector<int32_t> Parts(std::string_view version) {
    std::vector<int32_t> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = version.find('.', start);
        // Empty pieces are kept as 0, so "1..2" becomes 1, 0, 2 and an empty version becomes a
        // single 0.
        parts.push_back(ParsePart(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

int VersionUtils::CompareVersion(std::string_view version1, std::string_view version2) {
    std::vector<int32_t> a = Parts(version1);
    std::vector<int32_t> b = Parts(version2);
    size_t count = std::max(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        int32_t x = i < a.size() ? a[i] : 0;
        int32_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}
