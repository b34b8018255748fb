#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace BackendSchema {

// A map from text keys to values of any kind that keeps its keys in insertion order. An empty
// std::any is the null value. Values are stored as given: shared pointers stay the same instances.
class DynamicObject {
public:
    using Entry = std::pair<std::string, std::any>;

    // Sets `key` to `value`; a key already present keeps its position and takes the new value.
    void Set(std::string_view key, std::any value);

    bool Contains(std::string_view key) const;
    // The value under `key`; throws std::out_of_range when the key is absent.
    const std::any& At(std::string_view key) const;

    std::vector<std::string> Keys() const;
    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace BackendSchema
