/*
 * Keeps a process-wide list of the enabled colliders and finds the one under a world point.
 * Enabling and disabling a collider edits the list, and Physics2D::OverlapPoint scans it. Each
 * collider moves the point into its own local space, and the concrete shape then decides in
 * ContainsLocal. The list has no lock, so edits and queries must stay on one thread.
 */
#include "engine/input/collider_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
// A function-local static is built on first use, so the list exists before the first collider adds
// itself.
std::vector<Collider2D*>& Registry() {
  static std::vector<Collider2D*> s_colliders;
  return s_colliders;
}
}  // namespace

void Collider2D::OnEnable() { Registry().push_back(this); }
// The order of the remaining entries is kept, which the tie-break in Physics2D::OverlapPoint
// depends on.
void Collider2D::OnDisable() { std::erase(Registry(), this); }
const std::vector<Collider2D*>& Collider2D::AllColliders() { return Registry(); }

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
  const Transform* transform = GetTransform();
  // The point on the object's own plane: a collider lies flat in its local x-y plane.
  const Vector3 world{worldPoint.x, worldPoint.y, transform->Position().z};
  const Vector3 local = transform->InverseTransformPoint(world);
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  // Shapes test around their own centre. With offset (1, 0), local point (3, 1) becomes (2, 1),
  // the corner of a 4 by 2 box.
  return ContainsLocal(Vector2{local.x, local.y} - offset);
}

bool BoxCollider2D::ContainsLocal(Vector2 p) const {
  // The size is the full extent, so half of it lies on each side, edges included.
  return std::fabs(p.x) <= size.x / 2 && std::fabs(p.y) <= size.y / 2;
}

bool CircleCollider2D::ContainsLocal(Vector2 p) const { return p.SqrMagnitude() <= radius * radius; }

RaycastHit2D Physics2D::OverlapPoint(Vector2 worldPoint) {
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (Collider2D* collider : Registry()) {
    // Liveness comes first, so a dead collider that is still listed is not asked about its
    // transform.
    if (!collider->IsAlive() || !collider->OverlapPoint(worldPoint)) continue;
    const float z = collider->GetTransform()->Position().z;
    // The null test accepts the first hit at any depth, since bestZ starts at 0. The strict
    // comparison leaves the earlier enabled collider in place when depths are equal.
    if (best == nullptr || z < bestZ) {
      best = collider;
      bestZ = z;
    }
  }
  return {best, worldPoint};
}

const TypeInfo& Reflect(TypeTag<Collider2D>) {
  // The static makes registration run once, on the first call; later calls return the same
  // reference.
  static const TypeInfo& type =
      TypeBuilder<Collider2D>("engine.Collider2D").Base<Behaviour>().Field("offset", &Collider2D::offset).Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<BoxCollider2D>) {
  static const TypeInfo& type =
      TypeBuilder<BoxCollider2D>("engine.BoxCollider2D").Base<Collider2D>().Field("size", &BoxCollider2D::size).Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<CircleCollider2D>) {
  static const TypeInfo& type = TypeBuilder<CircleCollider2D>("engine.CircleCollider2D")
                                    .Base<Collider2D>()
                                    .Field("radius", &CircleCollider2D::radius)
                                    .Register();
  return type;
}

void RegisterPhysics2DTypes() { RegisterTypes<Collider2D, BoxCollider2D, CircleCollider2D>(); }

}  // namespace engine
