/*
 * Answers what the canvas groups at and above an object add up to, for alpha and for interaction.
 * Both queries pass a small visitor to one upward walk over the parents, which skips disabled
 * groups and ends at the root or after an object whose group ignores its parents. Nothing is
 * cached, so each call sees the current fields.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

namespace {
// Visits the enabled groups from `object` upwards, stopping after one that ignores its parents.
template <class Visit>
void ForEachGroup(const SceneObject& object, Visit visit) {
  for (const Transform* t = object.GetTransform(); t; t = t->Parent()) {
    bool last = false;
    for (CanvasGroup* group : t->GetSceneObject()->GetComponents<CanvasGroup>()) {
      if (!group->IsActiveAndEnabled()) continue;
      visit(*group);
      // Only noted here, so the remaining groups on the same object still count before the walk
      // ends.
      last = last || group->ignoreParentGroups;
    }
    if (last) return;
  }
}
}  // namespace

float CanvasGroup::InheritedAlpha(const SceneObject& object) {
  float alpha = 1;
  // Clamped per group, so an alpha of 2 counts as 1 and cannot make up for a 0.5 elsewhere.
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= Mathf::Clamp01(g.alpha); });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
  return allowed;
}

const TypeInfo& Reflect(TypeTag<CanvasGroup>) {
  static const TypeInfo& type = TypeBuilder<CanvasGroup>("engine.ui.CanvasGroup")
                                    .Base<Behaviour>()
                                    .Field("alpha", &CanvasGroup::alpha)
                                    .Field("interactable", &CanvasGroup::interactable)
                                    .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
                                    .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
                                    .Register();
  return type;
}

}  // namespace engine::ui
