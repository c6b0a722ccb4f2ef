/*
 * Walks the parent chain to turn local position, rotation and scale into world values and back,
 * and edits the hierarchy that forms this chain. World setters convert their value into the
 * parent's space and then go through the local setters, so both kinds end in OnLocalPoseChanged.
 * Parent pointers and child lists hold the same links from both ends, with root objects listed in
 * their scene instead. SetParent updates both ends before the world recomputes activity and scene
 * flags.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// Component-wise a / b, with 0 where b is 0: a zero scale collapses an axis for good.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  auto div = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

void Transform::SetLocalPosition(Vector3 position) {
  m_localPosition = position;
  OnLocalPoseChanged();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  m_localRotation = rotation.Normalized();
  OnLocalPoseChanged();
}

void Transform::SetLocalScale(Vector3 scale) {
  m_localScale = scale;
  OnLocalPoseChanged();
}

Vector3 Transform::Position() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(Vector3 position) {
  SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
  Quaternion rotation = m_localRotation;
  // Each ancestor multiplies on the left, so the local rotation applies first and the root's last.
  for (const Transform* t = m_parent; t; t = t->m_parent) rotation = t->m_localRotation * rotation;
  return rotation;
}

void Transform::SetRotation(Quaternion rotation) {
  // World rotation is parent times local, so the parent's inverse goes on the left to leave the
  // local part.
  SetLocalRotation(m_parent ? Quaternion::Inverse(m_parent->Rotation()) * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
  Vector3 scale = m_localScale;
  for (const Transform* t = m_parent; t; t = t->m_parent) scale = Vector3::Scale(t->m_localScale, scale);
  return scale;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
  // At each level the point is scaled, rotated, then moved, which gives it in the space of the
  // next parent up. With scale 2 and position (1, 0, 0), point (1, 0, 0) becomes (3, 0, 0).
  for (const Transform* t = this; t; t = t->m_parent)
    point = t->m_localPosition + t->m_localRotation * Vector3::Scale(t->m_localScale, point);
  return point;
}

Vector3 Transform::TransformVector(Vector3 vector) const {
  for (const Transform* t = this; t; t = t->m_parent) vector = t->m_localRotation * Vector3::Scale(t->m_localScale, vector);
  return vector;
}

Vector3 Transform::TransformDirection(Vector3 direction) const { return Rotation() * direction; }

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  // Recursion undoes the outermost ancestor first; each level then reverses TransformPoint's
  // steps: move, rotation, scale.
  if (m_parent) point = m_parent->InverseTransformPoint(point);
  return SafeDivide(Quaternion::Inverse(m_localRotation) * (point - m_localPosition), m_localScale);
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  if (m_parent) vector = m_parent->InverseTransformVector(vector);
  return SafeDivide(Quaternion::Inverse(m_localRotation) * vector, m_localScale);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return Quaternion::Inverse(Rotation()) * direction;
}

std::vector<Transform*>& Transform::SiblingList() {
  return m_parent ? m_parent->m_children : GetSceneObject()->GetScene()->m_roots;
}
const std::vector<Transform*>& Transform::SiblingList() const {
  return m_parent ? m_parent->m_children : GetSceneObject()->GetScene()->m_roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return;
  SceneObject* object = GetSceneObject();
  if (parent && !parent->IsAlive()) throw std::invalid_argument("SetParent of '" + object->Path() + "': the parent is destroyed");
  if (parent && parent->IsChildOf(this))
    throw std::invalid_argument("SetParent of '" + object->Path() + "': '" + parent->GetSceneObject()->Path() +
                                "' is that object or one of its descendants");
  // MarkPending has already covered the subtree being destroyed, so moving an object into or out
  // of it would leave those marks wrong.
  if (object->IsDestroyPending() || (parent && parent->GetSceneObject()->IsDestroyPending())) {
    Log::Warning("SetParent ignored: the object or its new parent is being destroyed", object->Path());
    return;
  }
  // The world pose is read before the links change, because these getters follow m_parent.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();

  // SiblingList depends on m_parent: this call finds the old list, the one after the assignment
  // the new. A detached child joins the roots of its current scene, since its scene pointer is
  // still unchanged.
  std::erase(SiblingList(), this);
  m_parent = parent;
  SiblingList().push_back(this);
  if (worldPositionStays) {
    m_localPosition = parent ? parent->InverseTransformPoint(position) : position;
    m_localRotation = (parent ? Quaternion::Inverse(parent->Rotation()) * rotation : rotation).Normalized();
    // A world scale of 1 under a parent of scale 2 becomes a local 0.5.
    m_localScale = parent ? SafeDivide(scale, parent->LossyScale()) : scale;
    OnLocalPoseChanged();
  }
  OnParentChanged();
  detail::World::Get().HierarchyChanged(*object);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (current) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->m_children)
      if (child->GetSceneObject()->Name() == name) {
        next = child;
        break;
      }
    // Without a slash, substr took the whole rest as the name, so this is the last step. With
    // duplicate names the first sibling is followed, with no return to try another.
    if (!next || slash == std::string_view::npos) return const_cast<Transform*>(next);
    current = next;
    path.remove_prefix(slash + 1);
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  const auto& siblings = SiblingList();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& siblings = SiblingList();
  std::erase(siblings, this);
  // The size no longer counts this transform, so it is the last valid position: in [X, Y, Z],
  // moving X to 99 clamps to 2 and gives [Y, Z, X].
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

}  // namespace engine
