/*
 * Gives drawable UI elements their shared answers: which canvas they belong to, how opaque they
 * are with their groups, and whether a point may hit them. The hit test walks up the transform
 * parents and lets each enabled filter veto.
 */
#include "engine/ui/graphic.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_assets.h"

namespace engine::ui {

Canvas* Graphic::GetCanvas() const { return FindCanvas(GetSceneObject()); }

// A colour alpha of 0.5 under groups that give 0.5 together yields 0.25.
float Graphic::InheritedAlpha() const { return color.a * CanvasGroup::InheritedAlpha(*GetSceneObject()); }

bool Graphic::Raycast(Vector2 screenPoint, const render::Camera* eventCamera) {
  if (!IsActiveAndEnabled()) return false;
  bool groupsIgnored = false;  // a group with ignoreParentGroups was passed
  for (Transform* t = GetTransform(); t; t = t->Parent()) {
    SceneObject* object = t->GetSceneObject();
    bool stop = false;
    for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
      Component* component = object->ComponentAt(i);
      if (!component->IsAlive()) continue;
      // The flag is latched, not acted on at once, so the remaining filters on the canvas's own
      // object are still asked. A disabled canvas does not end the walk.
      if (auto* canvas = dynamic_cast<Canvas*>(component); canvas && canvas->IsActiveAndEnabled())
        stop = stop || canvas->IsRootCanvas() || canvas->overrideSorting;
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component);
      if (filter == nullptr) continue;
      if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour && !behaviour->IsActiveAndEnabled()) continue;
      if (auto* group = dynamic_cast<CanvasGroup*>(component)) {
        // The group that sets the flag is itself still asked below; groups met after it are
        // skipped, while other kinds of filter keep their veto.
        if (groupsIgnored) continue;
        groupsIgnored = group->ignoreParentGroups;
      }
      if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    }
    if (stop) break;
  }
  return true;
}

// The material is reflected by name, so setting it loads the material again from that name.
const TypeInfo& Reflect(TypeTag<Graphic>) {
  static const TypeInfo& type = TypeBuilder<Graphic>("engine.ui.Graphic")
                                    .Base<Behaviour>()
                                    .Field("color", &Graphic::color)
                                    .Field("raycastTarget", &Graphic::raycastTarget)
                                    .Property("material", [](const Graphic& g) { return MaterialName(g.material.get()); },
                                              [](Graphic& g, std::string name) { g.material = LoadMaterial(name); })
                                    .Method("SetNativeSize", &Graphic::SetNativeSize)
                                    .Register();
  return type;
}

}  // namespace engine::ui
