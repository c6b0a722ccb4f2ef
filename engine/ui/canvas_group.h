#pragma once
// CanvasGroup: alpha, interactability and raycast blocking for a whole subtree. Groups
// multiply down the hierarchy until one sets ignoreParentGroups. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
 public:
  float alpha = 1;  // read clamped to 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  bool IsRaycastLocationValid(Vector2, const render::Camera*) override { return blocksRaycasts; }

  // The product of the enabled groups' alphas at and above `object` (up to one that ignores
  // its parents); 1 without groups.
  static float InheritedAlpha(const SceneObject& object);
  // False when an enabled group at or above `object` is not interactable.
  static bool AllowsInteraction(const SceneObject& object);
};

const TypeInfo& Reflect(TypeTag<CanvasGroup>);

}  // namespace engine::ui
