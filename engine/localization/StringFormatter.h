#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One format argument: a single value for positional placeholders ({0}, {1:N0}), or a set of named
// values for named placeholders ({device}). Implicit from the usual value types.
class FormatArgument {
public:
    using Value = std::variant<std::monostate, bool, int64_t, float, double, std::string>;
    using Named = std::map<std::string, Value, std::less<>>;

    FormatArgument() = default;
    FormatArgument(bool value) : value_(value) {}
    FormatArgument(int value) : value_(static_cast<int64_t>(value)) {}
    FormatArgument(long value) : value_(static_cast<int64_t>(value)) {}
    FormatArgument(long long value) : value_(static_cast<int64_t>(value)) {}
    FormatArgument(unsigned value) : value_(static_cast<int64_t>(value)) {}
    FormatArgument(float value) : value_(value) {}
    FormatArgument(double value) : value_(value) {}
    FormatArgument(const char* value) : value_(std::string(value)) {}
    FormatArgument(std::string value) : value_(std::move(value)) {}
    FormatArgument(std::string_view value) : value_(std::string(value)) {}
    FormatArgument(Named named) : named_(std::move(named)) {}

    const Value& value() const { return value_; }
    const Named& named() const { return named_; }

private:
    Value value_;
    Named named_;
};

// Fills placeholders of a localised text, culture-invariant:
// - {N} takes the N-th argument; {N:F2} fixed with 2 decimals, {N:N0} digit groups with ","
//   and 0 decimals, {N:D3} an integer padded to 3 digits; without a format, integers as digits,
//   floats in their shortest exact form ("2.5"), bools "True"/"False", texts as they are;
// - {name} (optionally {name:F1}) takes the value of that name from the first argument that has one;
// - "{{" and "}}" are literal braces.
// A placeholder that cannot be filled (no such argument, an unclosed brace) stays as written and the
// first such problem is described in `error`.
class StringFormatter {
public:
    static std::string Format(std::string_view text, const std::vector<FormatArgument>& arguments,
                              std::string* error = nullptr);
    // One value with a format ("", "F2", "N0", "D3"); an unknown format gives the plain form.
    static std::string FormatValue(const FormatArgument::Value& value, std::string_view format);
};

}  // namespace engine
