/*
 * Keeps the entries in one vector and finds keys by linear scan, so the cost of a lookup grows
 * with the size. Set searches before it appends, which keeps keys unique and lets the other
 * lookups stop at the first match.
 */
#include "backend/schema/DynamicObject.h"

#include <stdexcept>

namespace BackendSchema {

void DynamicObject::Set(std::string_view key, std::any value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(key), std::move(value));
}

bool DynamicObject::Contains(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return true;
    }
    return false;
}

const std::any& DynamicObject::At(std::string_view key) const {
    for (const auto& entry : entries_) {
        // The reference points into the vector, so a later Set that appends a key may invalidate
        // it.
        if (entry.first == key) return entry.second;
    }
    throw std::out_of_range("DynamicObject has no key " + std::string(key));
}

std::vector<std::string> DynamicObject::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

}  // namespace BackendSchema
