#pragma once

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace Fizzmoor::Slicing {

// Marks a scene object (with a MeshRenderer) as cuttable and holds how it is cut. A 2D object
// names the sprite whose rectangle gives its pieces' texture coordinates.
class Sliceable : public engine::Component {
public:
    bool IsSolid() const { return _isSolid; }
    void SetIsSolid(bool value) { _isSolid = value; }
    bool ReverseWireTriangles() const { return _reverseWindTriangles; }
    void SetReverseWireTriangles(bool value) { _reverseWindTriangles = value; }
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool value) { _useGravity = value; }
    bool ShareVertices() const { return _shareVertices; }
    void SetShareVertices(bool value) { _shareVertices = value; }
    bool SmoothVertices() const { return _smoothVertices; }
    void SetSmoothVertices(bool value) { _smoothVertices = value; }
    const std::shared_ptr<engine::Sprite>& Sprite() const { return _spriteTexture; }
    void SetSprite(std::shared_ptr<engine::Sprite> value) { _spriteTexture = std::move(value); }

private:
    bool _isSolid = false;
    bool _reverseWindTriangles = false;
    bool _useGravity = false;
    bool _shareVertices = false;
    bool _smoothVertices = false;
    std::shared_ptr<engine::Sprite> _spriteTexture;
};

}  // namespace Fizzmoor::Slicing
