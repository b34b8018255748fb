/*
 * Keeps the indexes still to be drawn in one list, which draws shrink and returns refill.
 */
#include "buildingblocks/spawning/IndexPool.h"

#include "foundation/util/ListExtension.h"

#include <algorithm>

namespace Fizzmoor::Common {

IndexPool::IndexPool(int size) {
    for (int i = 0; i < size; ++i) pool.push_back(i);
}

int IndexPool::GetRandom(bool withReplacement) {
    if (pool.empty()) return -1;
    Extensions::ListExtension::ShuffleFromEngineRandom(pool);
    const int index = pool.back();
    // Taking the last element is cheap, and after the shuffle it is as random as any other.
    if (!withReplacement) pool.pop_back();
    return index;
}

void IndexPool::Return(int index) {
    // A duplicate would make its index more likely to be drawn.
    if (std::find(pool.begin(), pool.end(), index) == pool.end()) pool.push_back(index);
}

std::string IndexPool::ToString() const {
    std::string text;
    for (size_t i = 0; i < pool.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(pool[i]);
    }
    return text;
}

}  // namespace Fizzmoor::Common
