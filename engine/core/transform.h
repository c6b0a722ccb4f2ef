#pragma once
// Transform: position, rotation and scale of a scene object relative to its parent, and the
// object hierarchy itself. Every scene object has exactly one, always its first component.
// Derive from it for specialised transforms (a rect transform); add the derived type with
// SceneObject::AddComponent and it replaces the plain one, keeping pose, parent and children.
//
// World values are computed from the parent chain on each call (no cache), so they are
// always current; hierarchies here are shallow.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Scene;

class Transform : public Component {
 public:
  Transform() = default;

  Vector3 LocalPosition() const { return m_localPosition; }
  void SetLocalPosition(Vector3 position);
  Quaternion LocalRotation() const { return m_localRotation; }
  void SetLocalRotation(Quaternion rotation);
  Vector3 LocalScale() const { return m_localScale; }
  void SetLocalScale(Vector3 scale);
  Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // World scale as the product of the chain's scales; exact only without skew (no
  // non-uniform scale under a rotated child).
  Vector3 LossyScale() const;

  // Local point/direction/vector to world space and back.
  Vector3 TransformPoint(Vector3 point) const;
  Vector3 InverseTransformPoint(Vector3 point) const;
  Vector3 TransformDirection(Vector3 direction) const;  // rotation only
  Vector3 InverseTransformDirection(Vector3 direction) const;
  Vector3 TransformVector(Vector3 vector) const;  // rotation and scale
  Vector3 InverseTransformVector(Vector3 vector) const;

  Transform* Parent() const { return m_parent; }
  // Moves this object under `parent` (nullptr: a root of its current scene) as its last child.
  // worldPositionStays keeps the world pose, otherwise the local values are kept. Throws
  // std::invalid_argument when `parent` is this transform or one of its descendants.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  int ChildCount() const { return static_cast<int>(m_children.size()); }
  // nullptr when out of range.
  Transform* GetChild(int index) const;
  // A direct child by name, or a path of names "A/B/C" below this one; inactive ones count.
  Transform* Find(std::string_view path) const;

  // Position among its siblings (the scene's roots for a root object).
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 protected:
  // Called after this transform's parent changed (also when it became a root).
  virtual void OnParentChanged() {}
  // Called after the local position, rotation or scale changed.
  virtual void OnLocalPoseChanged() {}

 private:
  friend class SceneObject;
  friend class detail::World;

  std::vector<Transform*>& SiblingList();
  const std::vector<Transform*>& SiblingList() const;

  Vector3 m_localPosition = Vector3::Zero();
  Quaternion m_localRotation = Quaternion::Identity();
  Vector3 m_localScale = Vector3::One();
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
};

}  // namespace engine
