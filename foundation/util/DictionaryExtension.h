#pragma once

namespace Extensions {

class DictionaryExtension {
public:
    // Same count, and every (key, value) of `a` is in `b`.
    template <class Map>
    static bool ContentEquals(const Map& a, const Map& b) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            auto it = b.find(key);
            if (it == b.end() || !(it->second == value)) return false;
        }
        return true;
    }
};

}  // namespace Extensions
