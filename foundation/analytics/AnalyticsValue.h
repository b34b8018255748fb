#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The property bag of every tracking call: a JSON-like value (object, array, text, bool, integer
// or floating number). A default-made value is null: an event without properties. Objects keep
// their keys in the order they were set.
class AnalyticsValue {
public:
    AnalyticsValue() = default;
    AnalyticsValue(nlohmann::ordered_json value) : value_(std::move(value)) {}  // NOLINT: a bag is made from any JSON

    static AnalyticsValue Object() { return AnalyticsValue(nlohmann::ordered_json::object()); }

    bool IsNull() const { return value_.is_null(); }
    bool IsObject() const { return value_.is_object(); }

    // Sets `key` on an object (a null value becomes an empty object first); a later set of the
    // same key replaces it. Throws std::logic_error on any other kind of value.
    template <class T>
    AnalyticsValue& Set(const std::string& key, T&& value) {
        RequireObject();
        value_[key] = std::forward<T>(value);
        return *this;
    }
    // Copies every top-level key of `other` (when it is an object) into this object.
    AnalyticsValue& Merge(const AnalyticsValue& other);

    // The value's text form: a text as itself, anything else as its JSON text.
    std::string ToText() const { return ToText(value_); }
    static std::string ToText(const nlohmann::ordered_json& value);

    const nlohmann::ordered_json& json() const { return value_; }
    nlohmann::ordered_json& json() { return value_; }

private:
    void RequireObject();

    nlohmann::ordered_json value_;
};
