#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space : int32_t { World = 0, Self = 1 };

// Placement of a scene object: local position, rotation and scale relative to the parent, and the
// world placement derived from them. The world matrix is cached and recomputed only after the
// transform or one of its ancestors changed.
class Transform : public Component {
public:
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    // World rotation as Euler angles, each read back in [0, 360).
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // The world scale as well as a matrix without skew can tell it.
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(const Vector3& forward);

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Directions ignore scale; vectors do not.
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(Rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return LocalToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& offset, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerAngles, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::Up());

    Transform* Parent() const { return _parent; }
    // With worldPositionStays the world placement is kept and the local values change; without it
    // the local values are kept and the object moves with its new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;

    std::size_t ChildCount() const { return _children.size(); }
    Transform& GetChild(std::size_t index) const { return *_children.at(index); }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;

    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Bumped whenever the world placement of this transform may have changed.
    uint64_t Version() const { return _version; }

protected:
    friend class SceneObject;
    friend class World;
    friend class TransformFeed;
    Transform() = default;
    // Subclasses (the UI's rectangle transform) hear when their parent changes.
    virtual void OnParentChanged() {}

private:
    void MarkDirty();
    // Puts this transform on the lists of the feeds that watch it and have not listed it yet.
    void ReportToFeeds();
    void UpdateWorld() const;
    std::vector<Transform*>& SiblingList() const;

    Vector3 _localPosition = Vector3::Zero();
    Quaternion _localRotation = Quaternion::Identity();
    Vector3 _localScale = Vector3::One();
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;

    mutable Matrix4x4 _localToWorld = Matrix4x4::Identity();
    mutable Quaternion _worldRotation = Quaternion::Identity();
    mutable bool _dirty = true;
    // Bits of the world's transform feeds (TransformFeed.h): which watch it, which listed it.
    uint8_t _feedWatch = 0;
    uint8_t _feedQueued = 0;
    // One feed's index for it (TransformFeed::SetTag) and that feed's bit; 0 when none.
    uint8_t _feedTagBit = 0;
    uint32_t _feedTag = 0;
    uint64_t _version = 0;
};

}  // namespace engine
