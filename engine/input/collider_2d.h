#pragma once
// 2D colliders and the point query against them, for routing a touch in the world (the ray of
// a touch through an orthographic camera is a point in the x-y plane).
//
// A collider takes part in queries while it is active and enabled. Shapes are given in the
// object's local x-y plane and follow its transform (position, rotation, scale); z is ignored
// for the shape and only orders overlapping colliders. Main thread only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {

class Collider2D : public Behaviour {
 public:
  Vector2 offset;  // the shape's centre in local space

  // Whether the world point lies on or inside the shape.
  bool OverlapPoint(Vector2 worldPoint) const;

  // Enabled colliders, in the order they were enabled.
  static const std::vector<Collider2D*>& AllColliders();

 protected:
  Collider2D() = default;
  void OnEnable() override;
  void OnDisable() override;
  virtual bool ContainsLocal(Vector2 localPoint) const = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1, 1};

 protected:
  bool ContainsLocal(Vector2 localPoint) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;

 protected:
  bool ContainsLocal(Vector2 localPoint) const override;
};

struct RaycastHit2D {
  Ref<Collider2D> collider;  // null: nothing was hit
  Vector2 point;
  explicit operator bool() const { return collider != nullptr; }
};

struct Physics2D {
  // The collider under a world point: of several, the one nearest the camera (smallest world
  // z), then the first enabled. This is what a ray with a zero direction finds.
  static RaycastHit2D OverlapPoint(Vector2 worldPoint);
};

const TypeInfo& Reflect(TypeTag<Collider2D>);
const TypeInfo& Reflect(TypeTag<BoxCollider2D>);
const TypeInfo& Reflect(TypeTag<CircleCollider2D>);
// Names the collider types, for templates and lookup by name.
void RegisterPhysics2DTypes();

}  // namespace engine
