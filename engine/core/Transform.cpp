/*
 * Keeps a scene node's local position, rotation and scale and derives world values from them
 * through the parent chain. Every local setter ends in MarkDirty, which stamps a new version and
 * flags the node and its subtree; the matrix is rebuilt only when localToWorldMatrix is next asked
 * for it. World setters convert their value into the parent's space and go through the local
 * setters, so there is one path for changes. parent_ and children_ mirror each other and must be
 * edited together.
 */
#include "engine/core/Transform.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {
// Shared by all transforms so that a new stamp exceeds every earlier one. With separate counters,
// a node going from 3 to 4 under a parent at 5 would still report 5, and the change would go
// unnoticed.
std::atomic<uint64_t> gVersion{1};
}

glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts on a vector first. For example (0, 90, 0) turns +Z into +X.
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // Inverse of qy * qx * qz, angles in [0, 360).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes column first, so m[2][1] is column 2, row 1, which holds -sin(x) for this
    // rotation order.
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    // asin yields only -90 to 90 degrees, so the same rotation may come back as other angles:
    // (120, 0, 0) reads as (60, 180, 180).
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and only their
        // combination can be recovered. It all goes to y: (90, 50, 20) reads back as (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        float d = glm::degrees(radians);
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // Rounding noise just below zero, such as -0.0001, becomes 359.9999 above; this reports it
        // as 0.
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // A cycle would make the loops that climb parent_ run forever.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        LogError("Transform::SetParent: '" + gameObject_->name() + "' cannot be parented under its own child");
        return false;
    }
    // World values must be read before parent_ changes, since they are computed through it.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        MarkDirty();
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // Undoes the parent's scale per axis: world 6 under a parent of 2 gives local 3. A zero
        // parent axis cannot be divided out, so the world value is stored as it is.
        auto divide = [](float a, float b) { return b == 0.0f ? a : a / b; };
        SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)});
    } else {
        MarkDirty();
    }
    gameObject_->OnParentChanged();
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return gameObject_->RootIndex();
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        gameObject_->SetRootIndex(index);
        return;
    }
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The index counts places after this node was removed. In A, B, C, moving A to 2 leaves B, C
    // and appends A. Order does not affect placement, so nothing is marked dirty.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// childCount() still includes this node and is one too high after the removal; the clamp in
// SetSiblingIndex brings it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // Takes the first match in sibling order and does not back up: with two children named
        // "A", "A/B" looks only inside the first.
        for (Transform* child : current->children_) {
            if (child->gameObject().name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path never leaves this node and gives nullptr, while a trailing slash is harmless:
    // "A/" finds A.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// The walk starts at this node, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::MarkDirty() {
    // Stamps even when already dirty, because a reader of version() may have seen the previous
    // change without asking for the matrix.
    localVersion_ = gVersion.fetch_add(1, std::memory_order_relaxed);
    Invalidate();
}

// A dirty transform's descendants are all dirty too (a child is only recomputed through its
// parent), so the walk stops at the first dirty one.
void Transform::Invalidate() {
    if (dirty_) return;
    dirty_ = true;
    for (Transform* child : children_) child->Invalidate();
}

uint64_t Transform::version() const {
    uint64_t v = localVersion_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->localVersion_);
    return v;
}

void Transform::SetLocalPosition(const glm::vec3& value) {
    localPosition_ = value;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& value) {
    // Keeps the quaternion at unit length, so rounding from repeated Rotate calls does not build
    // up.
    localRotation_ = glm::normalize(value);
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& value) {
    localScale_ = value;
    MarkDirty();
}
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1.0f), localScale_);
        // Asking the parent first also cleans it, so a clean node never sits below a dirty one,
        // which Invalidate relies on. A parent at x = 10 with scale 2 puts a child at local x = 3
        // at world x = 16.
        localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return localToWorld_;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& value) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(value, 1.0f)) : value);
}

glm::quat Transform::rotation() const {
    // Composed from quaternions, not taken from the matrix, so scale cannot distort it.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& value) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * value : value);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::lossyScale() const {
    glm::vec3 scale = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) scale *= t->localScale_;
    return scale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(point, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(point, 1.0f));
}
// Uses rotation alone, so the length is kept and neither position nor scale has an effect, unlike
// TransformPoint.
glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return rotation() * direction; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

void Transform::Rotate(const glm::vec3& degrees) { SetLocalRotation(localRotation_ * EulerToQuat(degrees)); }

void Transform::DetachForDestroy() {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
    // Children become roots with unchanged local values, and no OnParentChanged is raised.
    for (Transform* child : children_) child->parent_ = nullptr;
    children_.clear();
}

}  // namespace engine
