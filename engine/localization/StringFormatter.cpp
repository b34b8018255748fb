/*
 * Turns values into text and fills placeholders in one left-to-right pass. Format copies literal
 * characters, picks an argument by position or by name for each placeholder, and hands it with the
 * format part to FormatValue. FormatValue branches on the type held in the variant and leaves the
 * number text to fmt, with GroupDigits adding commas afterwards. No state is kept between calls,
 * and an unfilled placeholder is copied through unchanged.
 */
#include "engine/localization/StringFormatter.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Inserts "," every three digits of the integer part of a plain decimal text.
std::string GroupDigits(const std::string& text) {
    // The sign is copied apart from the digits, so that "-123" cannot become "-,123".
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    std::string out = text.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        // The distance to the end of the integer part decides: in "1234567" it is 6 at index 1 and
        // 3 at index 4, giving "1,234,567".
        if (i > start && (end - i) % 3 == 0) out += ',';
        out += text[i];
    }
    out.append(text, end, std::string::npos);
    return out;
}

// Takes a whole text from 0 to 99; an empty text, trailing characters or a minus sign fail.
// `number` may already be overwritten on failure, as with "100", so it counts only when this
// returns true.
bool ParseDigits(std::string_view text, int& number) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number >= 0 && number <= 99;
}

}  // namespace

std::string StringFormatter::FormatValue(const FormatArgument::Value& value, std::string_view format) {
    // Clearing bit 0x20 makes an ASCII letter upper case, so "n0" works like "N0".
    char kind = format.empty() ? '\0' : static_cast<char>(format[0] & ~0x20);
    // -1 means no digit count was given: N and F then use 2 decimals, and D adds no padding.
    int digits = -1;
    if (format.size() > 1 && !ParseDigits(format.substr(1), digits)) kind = '\0';
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // Reached when a set of named values is addressed by position, since its single
                // value was never set.
                return "";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                switch (kind) {
                    // The width includes the minus sign, so a negative value gets one more: -7
                    // with D3 is padded to width 4, "-007".
                    case 'D': return digits < 0 ? fmt::format("{}", v) : fmt::format("{:0{}}", v, digits + (v < 0 ? 1 : 0));
                    case 'N': return GroupDigits(fmt::format("{:.{}f}", static_cast<double>(v), digits < 0 ? 2 : digits));
                    case 'F': return fmt::format("{:.{}f}", static_cast<double>(v), digits < 0 ? 2 : digits);
                    default: return fmt::format("{}", v);
                }
            } else {
                if (!std::isfinite(v)) return fmt::format("{}", v);
                switch (kind) {
                    case 'N': return GroupDigits(fmt::format("{:.{}f}", v, digits < 0 ? 2 : digits));
                    case 'F': return fmt::format("{:.{}f}", v, digits < 0 ? 2 : digits);
                    // D on a floating-point value also ends here. A float is still a float at this
                    // point, so 0.1f prints as "0.1" and not with the extra digits of its double
                    // value.
                    default: return fmt::format("{}", v);
                }
            }
        },
        value);
}

std::string StringFormatter::Format(std::string_view text, const std::vector<FormatArgument>& arguments,
                                    std::string* error) {
    std::string out;
    out.reserve(text.size());
    auto report = [&](std::string message) {
        // Only an empty string is written to, which keeps the first problem and means the caller
        // must pass in an empty one.
        if (error && error->empty()) *error = std::move(message);
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '}' ) {
            out += '}';
            // The brace that ends a placeholder never gets here, because the scan jumps past it.
            i += (i + 1 < text.size() && text[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
            report("unclosed placeholder at offset " + std::to_string(i));
            out.append(text.substr(i));
            break;
        }
        std::string_view placeholder = text.substr(i + 1, close - i - 1);
        // Without a ':' find gives npos and substr takes the whole placeholder. "0:N0" splits into
        // selector "0" and format "N0".
        std::string_view selector = placeholder.substr(0, placeholder.find(':'));
        std::string_view format =
            selector.size() < placeholder.size() ? placeholder.substr(selector.size() + 1) : std::string_view();
        const FormatArgument::Value* value = nullptr;
        int index = 0;
        auto [end, parseError] = std::from_chars(selector.data(), selector.data() + selector.size(), index);
        // A selector is a position only when all of it parses as a number. An index out of range
        // leaves `value` null and is not tried as a name.
        if (!selector.empty() && parseError == std::errc() && end == selector.data() + selector.size()) {
            if (index >= 0 && static_cast<size_t>(index) < arguments.size()) value = &arguments[index].value();
        } else {
            for (const auto& argument : arguments) {
                if (auto found = argument.named().find(selector); found != argument.named().end()) {
                    value = &found->second;
                    break;
                }
            }
        }
        if (value) {
            out += FormatValue(*value, format);
        } else {
            report("no argument for placeholder {" + std::string(placeholder) + "}");
            // Copies both braces too: for "{0} and {3}" i is 8 and close is 10, so 3 characters
            // are kept.
            out.append(text.substr(i, close - i + 1));
        }
        i = close + 1;
    }
    return out;
}

}  // namespace engine
