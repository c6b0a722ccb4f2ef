/*
 * Points a dimming mask at a scene object and closes its round hole onto it. DoGuide stores the
 * target, hands it to the EventPermeate on the same object, then checks target, rect, canvas and
 * material in turn before guide_hole::PointAt writes the hole. Update does nothing until one
 * DoGuide call has passed all the checks; after that it passes the same radius fields to
 * guide_hole::Shrink each frame. Reflect makes the type and its parameterless DoGuide available by
 * name.
 */
#include "framework/ui/guide/guide_mask_bhv.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "framework/core/game_logger.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/global_objs.h"
#include "framework/ui/guide/guide_hole.h"

void GuideMaskBhv::DoGuide(engine::SceneObject* newTarget) {
  if (newTarget != nullptr) target = newTarget;
  const std::string& self = GetSceneObject()->Name();
  // A missing EventPermeate is logged but does not stop the guide: the hole is still drawn, and
  // only the presses fail to get through.
  if (auto* permeate = GetComponent<EventPermeate>())
    permeate->target = target;
  else
    GameLogger::LogError("GuideMaskBhv: no EventPermeate beside the mask, presses will not reach the target: " + self);

  // target is a Ref, so an object destroyed since it was stored reads as null here and is caught
  // by the same check.
  engine::SceneObject* goal = target.Get();
  if (goal == nullptr) {
    GameLogger::LogError("GuideMaskBhv: no target to guide to: " + self);
    return;
  }
  const auto* rect = dynamic_cast<const engine::ui::RectTransform*>(goal->GetTransform());
  if (rect == nullptr) {
    GameLogger::LogError("GuideMaskBhv: the target has no RectTransform: " + goal->Name());
    return;
  }
  engine::ui::Canvas* canvas = GlobalObjs::s_canvas.Get();
  if (canvas == nullptr) {
    GameLogger::LogError("GuideMaskBhv: GlobalObjs.s_canvas is not set: " + self);
    return;
  }
  auto* image = GetComponent<engine::ui::Graphic>();
  if (image == nullptr || image->material == nullptr) {
    GameLogger::LogError("GuideMaskBhv: the mask has no image with a material: " + self);
    return;
  }
  // The warning is given once per component, and the hole is placed all the same.
  if (canvas->renderMode != engine::ui::RenderMode::ScreenSpaceOverlay && !m_warnedCanvasMode) {
    m_warnedCanvasMode = true;
    GameLogger::LogWarning("GuideMaskBhv: the hole is placed for an overlay canvas, this one is not: " +
                           canvas->GetSceneObject()->Name());
  }
  // Update works on this shared pointer, so it need not look up the image each frame.
  material = image->material;
  guide_hole::PointAt(*canvas, *rect, *material, RADIUS_PROPERTY, corners, diameter, current);
  m_guiding = true;
}

engine::Vector2 GuideMaskBhv::WordToCanvasPos(const engine::ui::Canvas& canvas, engine::Vector3 world) {
  return guide_hole::WorldToCanvasPos(canvas, world);
}

void GuideMaskBhv::Update() {
  if (!m_guiding || material == nullptr) return;
  guide_hole::Shrink(*material, RADIUS_PROPERTY, diameter, current, yVelocity, SMOOTH_TIME,
                     engine::Time::unscaledDeltaTime());
}

const engine::TypeInfo& Reflect(engine::TypeTag<GuideMaskBhv>) {
  // The static runs the registration on the first call only. DoGuide goes through a lambda because
  // a member pointer does not carry the default argument; by name it therefore reuses the stored
  // target.
  static const engine::TypeInfo& type = engine::TypeBuilder<GuideMaskBhv>("GuideMaskBhv")
                                            .Base<engine::Behaviour>()
                                            .Field("target", &GuideMaskBhv::target)
                                            .Field("diameter", &GuideMaskBhv::diameter)
                                            .Field("current", &GuideMaskBhv::current)
                                            .Field("yVelocity", &GuideMaskBhv::yVelocity)
                                            .Method("DoGuide", [](GuideMaskBhv& self) { self.DoGuide(); })
                                            .Register();
  return type;
}
