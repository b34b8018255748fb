#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Fizzmoor::Common {

// What a game object is, so that contacts, scoring and the scene event bus can tell what hit what.
class ObjectLabel : public engine::Component {
public:
    // Stored in scene data by value; no key has a value from 15 to 19 or from 25 to 29.
    enum class Key : int32_t {
        PlayerOne = 0,
        PlayerTwo = 1,
        Positive = 2,
        Negative = 3,
        Occupied = 4,
        // Point levels 0 to 9: indexes into a score controller's point levels.
        First = 5,
        Second = 6,
        Third = 7,
        Fourth = 8,
        Fifth = 9,
        Sixth = 10,
        Seventh = 11,
        Eighth = 12,
        Ninth = 13,
        Tenth = 14,
        Blue = 20,
        Green = 21,
        Purple = 22,
        Red = 23,
        Yellow = 24,
        Boundary = 30,
        Territory = 31,
        Destructor = 32,
        Ball = 33,
        Ground = 34
    };

    std::vector<Key> labels;

    bool HasLabel(Key key) const;
    bool HasAnyLabel(std::span<const Key> keys) const;
    // True for an empty set of keys.
    bool HasAllLabels(std::span<const Key> keys) const;
    // The list itself, not a copy.
    std::vector<Key>& GetAllLabels() { return labels; }
    // PlayerOne when the index is outside the list.
    Key GetLabelAtIndex(int index) const;
    void AddLabel(Key key);
    void RemoveLabel(Key key);
};

}  // namespace Fizzmoor::Common
