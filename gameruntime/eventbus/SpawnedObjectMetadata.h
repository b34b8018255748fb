#pragma once

#include <string>

namespace Fizzmoor::Common {

// Where a spawned object came from; written into its triggers by the spawn manager and carried by
// their events.
struct SpawnedObjectMetadata {
    // Instance id of the spawn manager's scene object.
    int spawnerId = 0;
    // Index of the spawn position (or position group) used.
    int positionIndex = 0;
    // Index of the spawned object's configuration.
    int objectToSpawnIndex = 0;
    // Spawn a replacement when the object is returned to the pool.
    bool shouldSpawnAfterReturnedToPool = false;

    // "positionIndex: {0}" and "objectIndex: {1}" joined by one tab.
    std::string ToString() const;

    bool operator==(const SpawnedObjectMetadata&) const = default;
};

}  // namespace Fizzmoor::Common
