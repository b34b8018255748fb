/*
 * Formats a spawn's position and object indices as text, leaving out the spawner id.
 */
#include "gameruntime/eventbus/SpawnedObjectMetadata.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

std::string SpawnedObjectMetadata::ToString() const {
    return fmt::format("positionIndex: {}\tobjectIndex: {}", positionIndex, objectToSpawnIndex);
}

}  // namespace Fizzmoor::Common
