#pragma once

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A pool of indexes 0 .. size - 1 drawn at random, with or without replacement.
class IndexPool {
public:
    std::vector<int> pool;

    IndexPool() = default;
    explicit IndexPool(int size);

    // -1 when empty; otherwise shuffles the whole list in place (seeded from the engine's generator),
    // takes the last element and, without replacement, removes it.
    int GetRandom(bool withReplacement);
    // Appends the index unless the pool already holds it.
    void Return(int index);
    // The elements joined by ", ".
    std::string ToString() const;
};

}  // namespace Fizzmoor::Common
