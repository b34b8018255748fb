/*
 * Switches listed objects on or off by position, skipping empty references; interval 3 with offset
 * 1 turns on 1, 4, 7 and so on.
 */
#include "buildingblocks/activation/InterleavedActivator.h"

namespace Fizzmoor::Common {

void InterleavedActivator::Activate(int offset) {
    for (size_t i = 0; i < objects.size(); ++i) {
        engine::GameObject* object = objects[i].get();
        if (!object) continue;
        const int index = static_cast<int>(i);
        object->SetActive(interval == 0 ? index == offset : index % interval == offset);
    }
}

}  // namespace Fizzmoor::Common
