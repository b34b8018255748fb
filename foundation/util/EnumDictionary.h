#pragma once

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Trova::Util {

// Every value of an enumeration, ascending. Specialise for each key type used.
template <class K>
struct EnumValues;

// Lets tooling recognise the type.
class EnumDictionaryBase {
public:
    virtual ~EnumDictionaryBase() = default;
};

// A dictionary holding exactly the values of the enumeration K, in ascending order. Its serialised
// form is the list of pairs; after loading, the stored pairs are merged with the enumeration's
// current values, so values added since get V's default and values removed since are dropped.
template <class K, class V>
class EnumDictionary : public EnumDictionaryBase {
public:
    struct KeyValuePairStruct {
        K key;
        V value;
        bool operator==(const KeyValuePairStruct&) const = default;
    };

    EnumDictionary() {
        for (K key : allKeys()) dict.emplace(key, V{});
    }

    static std::span<const K> allKeys() { return EnumValues<K>::Get(); }

    // Throws std::out_of_range for a key outside the enumeration.
    const V& operator[](K key) const {
        auto it = dict.find(key);
        if (it == dict.end()) throw std::out_of_range("EnumDictionary: key not found");
        return it->second;
    }
    V& operator[](K key) {
        auto it = dict.find(key);
        if (it == dict.end()) throw std::out_of_range("EnumDictionary: key not found");
        return it->second;
    }
    bool ContainsKey(K key) const { return dict.count(key) > 0; }
    bool TryGetValue(K key, V& value) const {
        auto it = dict.find(key);
        if (it == dict.end()) return false;
        value = it->second;
        return true;
    }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        for (const auto& [key, value] : dict) keys.push_back(key);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        for (const auto& [key, value] : dict) values.push_back(value);
        return values;
    }
    int Count() const { return static_cast<int>(dict.size()); }
    auto begin() const { return dict.begin(); }
    auto end() const { return dict.end(); }

    // Before saving: one pair per enumeration value, in order.
    void OnBeforeSerialize() {
        pairs.clear();
        for (K key : allKeys()) {
            auto it = dict.find(key);
            pairs.push_back({key, it == dict.end() ? V{} : it->second});
        }
    }

    // After loading `pairs` (in key order): merge them with the enumeration's values.
    void OnAfterDeserialize() {
        dict.clear();
        std::span<const K> keys = allKeys();
        size_t i = 0;
        for (const KeyValuePairStruct& pair : pairs) {
            while (i < keys.size() && keys[i] < pair.key) dict.emplace(keys[i++], V{});
            if (i < keys.size() && keys[i] == pair.key) {
                dict.emplace(keys[i++], pair.value);
            }
        }
        for (; i < keys.size(); ++i) dict.emplace(keys[i], V{});
    }

    std::vector<KeyValuePairStruct> pairs;

private:
    std::map<K, V> dict;
};

}  // namespace Trova::Util
