/*
 * Works out world poses on demand by walking up the parent chain, so reads cost more with depth
 * but follow any ancestor's change at once. World setters convert into the parent's space and
 * store only local values. SetParent combines both: it reads the world pose, relinks through
 * Detach and AttachTo, then writes the pose back. The order of _children defines sibling indices
 * and which duplicate name Find picks.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"

namespace Engine {

Vector3 Transform::position() const {
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 world) {
    _localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return _parent ? (_parent->rotation() * _localRotation).normalized() : _localRotation;
}

void Transform::SetRotation(Quaternion world) {
    world = world.normalized();
    _localRotation =
        _parent ? (Quaternion::Inverse(_parent->rotation()) * world).normalized() : world;
}

Vector3 Transform::lossyScale() const {
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = _localRotation * Vector3::Scale(_localScale, local) + _localPosition;
    return _parent ? _parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse: ancestors, position, rotation, then scale. With position 1
    // and scale 2, local 3 maps to 7, and (7 - 1) / 2 gives 3 back.
    Vector3 p = _parent ? _parent->InverseTransformPoint(world) : world;
    Vector3 r = Quaternion::Inverse(_localRotation) * (p - _localPosition);
    // A flattened axis has no inverse, so it yields 0 rather than infinity.
    auto inv = [](float s) { return std::fabs(s) < 1e-12f ? 0.0f : 1.0f / s; };
    return {r.x * inv(_localScale.x), r.y * inv(_localScale.y), r.z * inv(_localScale.z)};
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 dir = worldPoint - position();
    // A target at this very position gives no direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 eulerDegrees) {
    _localRotation = (_localRotation * Quaternion::Euler(eulerDegrees)).normalized();
}

void Transform::Detach() {
    if (!_parent) return;
    // Searched from the end: a parent's children are destroyed last first.
    auto& siblings = _parent->_children;
    // A reverse iterator's base() lies one past its element, hence std::next before converting.
    siblings.erase(std::next(std::find(siblings.rbegin(), siblings.rend(), this)).base());
    _parent = nullptr;
}

void Transform::AttachTo(Transform& parent) {
    _parent = &parent;
    parent._children.push_back(this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A cycle would make every upward walk endless.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    // Read before Detach, while the old parent still counts.
    Vector3 p = position();
    Quaternion r = rotation();
    Vector3 s = lossyScale();
    Detach();
    if (parent) AttachTo(*parent);
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // World scale 2 under a parent scale of 4 becomes local 0.5; under a zero scale the world
        // value is kept undivided.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        _localScale = {div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)};
    }
    _gameObject->RefreshActive();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal: with three siblings, index 3 becomes 2, the last place.
    index = Mathf::Clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->_children) {
            // The first match wins without backtracking: if only a second "a" holds "b", "a/b"
            // gives null. An empty path returns this transform.
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

}  // namespace Engine
