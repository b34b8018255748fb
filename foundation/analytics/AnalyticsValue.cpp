/*
 * Merges property bags, gives values their text form and turns a null bag into an empty object
 * before a key is written.
 */
#include "foundation/analytics/AnalyticsValue.h"

#include <stdexcept>

AnalyticsValue& AnalyticsValue::Merge(const AnalyticsValue& other) {
    // Checked before RequireObject, so merging a non-object neither throws nor turns a null bag
    // into an object.
    if (!other.IsObject()) return *this;
    RequireObject();
    for (const auto& [key, value] : other.value_.items()) value_[key] = value;
    return *this;
}

std::string AnalyticsValue::ToText(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void AnalyticsValue::RequireObject() {
    if (value_.is_null()) value_ = nlohmann::ordered_json::object();
    if (!value_.is_object()) throw std::logic_error("AnalyticsValue: not an object");
}
