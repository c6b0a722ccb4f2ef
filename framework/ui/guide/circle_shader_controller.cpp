/*
 * Start takes the first target through ChangeTarget, which first sets the pointer filter and then
 * places the hole; Update shrinks that hole every frame. The two halves can part: when a later
 * check fails, the filter already belongs to the new target while the material and radii stay as
 * they were. All shared state sits in the fields, which guide_hole reads and updates by reference,
 * so ChangeTarget may be called again while a hole is still shrinking.
 */
#include "framework/ui/guide/circle_shader_controller.h"

#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/core/time.h"
#include "framework/core/game_logger.h"
#include "framework/ui/guide/guide_hole.h"

void CircleShaderController::Start() {
  currentIndex = 0;
  ev = GetComponent<EventPenetrate>();
  if (ev == nullptr)
    GameLogger::LogError("CircleShaderController: no EventPenetrate beside the mask: " + GetSceneObject()->Name());
  ChangeTarget();
}

void CircleShaderController::ChangeTarget() {
  const std::string& self = GetSceneObject()->Name();
  if (Targets.empty()) {
    GameLogger::LogError("CircleShaderController: no Targets to guide to: " + self);
    return;
  }
  // Wraps and also catches an index set from outside or left over from a longer list: with three
  // targets, 3 becomes 0.
  if (currentIndex < 0 || currentIndex >= static_cast<int>(Targets.size())) currentIndex = 0;
  // Advanced before the checks below, so a missing target is passed over by the next call and
  // cannot hold up the walk.
  const int index = currentIndex++;
  Target = Targets[static_cast<size_t>(index)];
  // A dead target leaves no hole: the mask catches everywhere until the next one.
  if (EventPenetrate* penetrate = ev.Get()) penetrate->SetTargetFilter(EventPenetrate::ImageFilter(Target.Get()));
  engine::ui::Image* image = Target.Get();
  if (image == nullptr || image->GetRectTransform() == nullptr) {
    GameLogger::LogError("CircleShaderController: target " + std::to_string(index) + " is missing: " + self);
    return;
  }
  engine::SceneObject* canvasObject = engine::SceneObject::Find("Canvas");
  engine::ui::Canvas* canvas = canvasObject ? canvasObject->GetComponent<engine::ui::Canvas>() : nullptr;
  if (canvas == nullptr) {
    GameLogger::LogError("CircleShaderController: no canvas on an object named Canvas: " + self);
    return;
  }
  auto* mask = GetComponent<engine::ui::Graphic>();
  if (mask == nullptr || mask->material == nullptr) {
    GameLogger::LogError("CircleShaderController: the mask has no image with a material: " + self);
    return;
  }
  // Only a warning, given once per component: the hole is still placed for such a canvas.
  if (canvas->renderMode != engine::ui::RenderMode::ScreenSpaceOverlay && !m_warnedCanvasMode) {
    m_warnedCanvasMode = true;
    GameLogger::LogWarning("CircleShaderController: the hole is placed for an overlay canvas, this one is not: " +
                           canvasObject->Name());
  }
  // Stored only after every check has passed, since a set material is what lets Update run.
  _material = mask->material;
  guide_hole::PointAt(*canvas, *image->GetRectTransform(), *_material, RADIUS_PROPERTY, _corners, _radius, _currentRadius);
}

engine::Vector2 CircleShaderController::WorldToCanvasPos(const engine::ui::Canvas& canvas, engine::Vector3 world) {
  return guide_hole::WorldToCanvasPos(canvas, world);
}

void CircleShaderController::Update() {
  // Stays null until a ChangeTarget has succeeded, so there is no hole to shrink before that.
  if (_material == nullptr) return;
  guide_hole::Shrink(*_material, RADIUS_PROPERTY, _radius, _currentRadius, _shrinkVelocity, _shrinkTime,
                     engine::Time::unscaledDeltaTime());
}

const engine::TypeInfo& Reflect(engine::TypeTag<CircleShaderController>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<CircleShaderController>("CircleShaderController")
                                            .Base<engine::Behaviour>()
                                            .Field("Targets", &CircleShaderController::Targets)
                                            .Field("currentIndex", &CircleShaderController::currentIndex)
                                            .Field("_shrinkTime", &CircleShaderController::_shrinkTime)
                                            .Method("ChangeTarget", &CircleShaderController::ChangeTarget)
                                            .Register();
  return type;
}
