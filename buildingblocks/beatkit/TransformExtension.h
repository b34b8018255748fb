/*
 * Offers one setter per axis for local position and scale, all passing through Set, which reads
 * the whole vector, changes one component and writes it back.
 */
#pragma once

#include "engine/core/Transform.h"

namespace Rhythm {

// Replace one component of a transform's local position or scale; the other two stay.
class TransformExtension {
public:
    static void SetLocalX(engine::Transform& t, float x) { Set(t, 0, x, false); }
    static void SetLocalY(engine::Transform& t, float y) { Set(t, 1, y, false); }
    static void SetLocalZ(engine::Transform& t, float z) { Set(t, 2, z, false); }
    static void SetScaleX(engine::Transform& t, float x) { Set(t, 0, x, true); }
    static void SetScaleY(engine::Transform& t, float y) { Set(t, 1, y, true); }
    static void SetScaleZ(engine::Transform& t, float z) { Set(t, 2, z, true); }

private:
    // `axis` indexes the vector, so it must be 0, 1 or 2. SetLocalY(t, 5) on position (1, 2, 3)
    // writes (1, 5, 3).
    static void Set(engine::Transform& t, int axis, float value, bool scale) {
        glm::vec3 v = scale ? t.localScale() : t.localPosition();
        v[axis] = value;
        if (scale) {
            t.SetLocalScale(v);
        } else {
            t.SetLocalPosition(v);
        }
    }
};

}  // namespace Rhythm
