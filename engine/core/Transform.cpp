/*
 * Keeps a tree of placements in which setters store local values, while world values are worked
 * out on demand and cached. A change ends in MarkDirty, which bumps the version, reports to
 * watching feeds and marks the subtree stale. A later read goes through UpdateWorld, which
 * refreshes stale ancestors before the transform itself. World-space setters convert into the
 * parent's space and then use the local setters. A tree link is held twice, in _parent and in the
 * sibling list of the parent or scene, so both must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TransformFeed.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// An axis scaled to zero has no inverse; 0 stands in for it, so no infinity or NaN enters the
// local values.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

void Transform::MarkDirty() {
    ++_version;
    // Every version bump reaches the feeds, and the walk below bumps each descendant it reaches.
    if (_feedWatch & ~_feedQueued) ReportToFeeds();
    // A dirty transform always has dirty descendants, so an already dirty subtree needs no walk.
    if (_dirty) return;
    _dirty = true;
    for (Transform* child : _children) child->MarkDirty();
}

// Queue sets the listed bit, so further changes before the feed's next Take stop at the caller's
// mask test. With watch bits 101 and listed bits 001, pending is 100 and only slot 2 is handled.
void Transform::ReportToFeeds() {
    World& world = Owner().GetWorld();
    const auto pending = static_cast<uint8_t>(_feedWatch & ~_feedQueued);
    for (int i = 0; i < World::TransformFeeds; ++i) {
        if (!(pending & (1u << i))) continue;
        if (TransformFeed* feed = world._transformFeeds[i])
            feed->Queue(*this);
        else
            _feedWatch &= static_cast<uint8_t>(~(1u << i));  // its feed is gone
    }
}

// Const because it only fills the mutable caches. The climb ends at the first clean ancestor,
// whose own ancestors must be clean too. Rotation is cached apart from the matrix, since the
// matrix also carries scale.
void Transform::UpdateWorld() const {
    if (!_dirty) return;
    const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    if (_parent != nullptr) {
        _parent->UpdateWorld();
        _localToWorld = _parent->_localToWorld * local;
        _worldRotation = _parent->_worldRotation * _localRotation;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalizing here keeps rounding from building up when Rotate multiplies onto the stored
    // rotation again and again.
    _localRotation = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkDirty();
}

// Both values change under one MarkDirty, so the version moves once and the children are walked at
// most once.
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    _localPosition = p;
    _localRotation = q.Normalized();
    MarkDirty();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return _localToWorld;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return Matrix4x4::Inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const { return LocalToWorldMatrix().GetPosition(); }

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return _worldRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the inverse of the parent's rotation goes on the
    // left.
    SetLocalRotation(_parent != nullptr ? Quaternion::Inverse(_parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (_parent != nullptr)
        SetLocalPositionAndRotation(_parent->InverseTransformPoint(p), Quaternion::Inverse(_parent->Rotation()) * q);
    else
        SetLocalPositionAndRotation(p, q);
}

Vector3 Transform::LossyScale() const {
    if (_parent == nullptr) return _localScale;
    // Multiplies scales axis by axis up the chain and ignores the rotations between them, so it is
    // exact only where those rotations keep the axes aligned.
    return Vector3::Scale(_parent->LossyScale(), _localScale);
}

void Transform::SetForward(const Vector3& forward) {
    if (forward.SqrMagnitude() == 0) return;
    SetRotation(Quaternion::LookRotation(forward));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Walk the chain instead of inverting the world matrix: exact for the scale-and-rotate
    // hierarchies games build, and no 4x4 inverse per call.
    const Vector3 inParent = _parent != nullptr ? _parent->InverseTransformPoint(p) : p;
    // Undoes position, rotation and scale in the reverse of the order TRS applies them. Without
    // rotation, at local x 1 with scale 2, a parent-space x of 5 gives (5 - 1) / 2 = 2.
    const Vector3 v = Quaternion::Inverse(_localRotation) * (inParent - _localPosition);
    return Vector3(SafeDivide(v.x, _localScale.x), SafeDivide(v.y, _localScale.y), SafeDivide(v.z, _localScale.z));
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    const Vector3 inParent = _parent != nullptr ? _parent->InverseTransformVector(vector) : vector;
    const Vector3 v = Quaternion::Inverse(_localRotation) * inParent;
    return Vector3(SafeDivide(v.x, _localScale.x), SafeDivide(v.y, _localScale.y), SafeDivide(v.z, _localScale.z));
}

void Transform::Translate(const Vector3& offset, Space relativeTo) {
    // TransformDirection leaves scale out, so a Self offset of length 3 moves the object 3 world
    // units whatever its scale.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& eulerAngles, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerAngles);
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 forward = worldPosition - Position();
    // Closer than about 1e-6 units there is no dependable direction, so the rotation stays as it
    // is.
    if (forward.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// The answer depends on the current _parent and scene, so SetParent must erase from this list
// before it changes either.
std::vector<Transform*>& Transform::SiblingList() const {
    return _parent != nullptr ? _parent->_children : Owner()._scene->_roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A cycle would make the recursive walks up and down the tree run without end.
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("A transform cannot become a child of itself or of its own descendant.", this);
        return;
    }
    if (parent != nullptr && !parent->IsAlive()) return;
    // Read through the old parent chain; once _parent changes, these values can no longer be
    // derived.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();

    std::erase(SiblingList(), this);
    _parent = parent;
    World& world = Owner().GetWorld();
    if (parent != nullptr) {
        parent->_children.push_back(this);
        if (&parent->Owner().GetScene() != &Owner().GetScene()) world.MoveToScene(Owner(), parent->Owner().GetScene());
    } else {
        Owner()._scene->_roots.push_back(this);
    }

    if (worldPositionStays) {
        if (parent != nullptr) {
            const Vector3 ps = parent->LossyScale();
            // Divides out the new parent's scale: a world scale of 3 under a parent scale of 2
            // becomes 1.5 locally.
            _localScale =
                Vector3(SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y), SafeDivide(worldScale.z, ps.z));
            _localPosition = parent->InverseTransformPoint(worldPosition);
            _localRotation = (Quaternion::Inverse(parent->Rotation()) * worldRotation).Normalized();
        } else {
            _localScale = worldScale;
            _localPosition = worldPosition;
            _localRotation = worldRotation;
        }
    }
    _dirty = false;  // force the walk: the subtree's world placement changed with the parent
    MarkDirty();
    OnParentChanged();
    // Comes last because activity hooks can run here, and they should see the new links, scene and
    // placement.
    world.RefreshActivity(Owner());
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent != nullptr) t = t->_parent;
    return *t;
}

// The walk starts at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

// Takes the first child of a matching name at each step and does not go back to try a later
// namesake. An empty path returns this transform, and "a/" gives the same result as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
            if (child->Owner().Name() == name) {
                next = child;
                break;
            }
        if (next == nullptr) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

std::size_t Transform::SiblingIndex() const {
    const auto& list = SiblingList();
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    auto& list = SiblingList();
    std::erase(list, this);
    // The index counts places after removal: in A, B, C, moving A to 1 gives B, A, C. Anything
    // past the end means last.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
    // Order does not affect placement, so the version moves without making the cached matrix
    // stale.
    ++_version;
    if (_feedWatch & ~_feedQueued) ReportToFeeds();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(SiblingList().size()); }

}  // namespace engine
