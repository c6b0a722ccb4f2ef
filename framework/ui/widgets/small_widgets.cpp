/*
 * Holds the behaviour of five small widgets that do not call one another, and the registration
 * that makes them known by type. The button handler and the render queue widget act on engine
 * callbacks, while the camera and input widgets wait for callers. Most of the care goes into
 * repeated calls: scales are set outright, a material is copied only while it is shared, and input
 * is a plain on/off switch. RegisterUiWidgetTypes also takes in Drag and RotaryTablePanel.
 */
#include "framework/ui/widgets/small_widgets.h"

#include <cmath>
#include <memory>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "framework/ui/widgets/drag.h"
#include "framework/ui/widgets/rotary_table_panel.h"

namespace {

// Sets the scale outright instead of multiplying, so repeated presses do not build up and a
// disable after a release changes nothing. The parent's resting scale is taken to be 1.
void ScaleParent(engine::Component& self, float scale) {
  if (engine::Transform* parent = self.GetTransform()->Parent()) parent->SetLocalScale({scale, scale, scale});
}

}  // namespace

void ButtonHandler::OnPointerDown(engine::ui::PointerEventData&) { ScaleParent(*this, 1.2f); }
void ButtonHandler::OnPointerUp(engine::ui::PointerEventData&) { ScaleParent(*this, 1); }
void ButtonHandler::OnDisable() { ScaleParent(*this, 1); }

void SZUIRenderQueue::Apply() {
  auto set = [this](engine::ui::Graphic* graphic) {
    if (graphic == nullptr || graphic->material == nullptr) return;
    // A count of 1 means the graphic already owns its material, so running this every frame does
    // not clone again.
    if (graphic->material.use_count() > 1)
      graphic->material = graphic->material->Clone();
    graphic->material->SetRenderQueue(renderQueue);
  };
  if (isSetChildrens) {
    for (engine::ui::Graphic* graphic : GetSceneObject()->GetComponentsInChildren<engine::ui::Graphic>(true)) set(graphic);
  } else {
    set(GetComponent<engine::ui::Graphic>());
  }
  // Start applies the queue and this then keeps Update from repeating it. Enabling the widget
  // again gives one more pass, through Update.
  if (runOnlyOnce) SetEnabled(false);
}

void Empty4Raycast::Awake() {
  // Lies below the zero alpha set next, so full transparency does not fall under the threshold.
  alphaHitTestMinimumThreshold = -1;
  color = engine::Color{0, 0, 0, 0};
}

void CameraCol::SetCameraPos(float x) {
  engine::Transform* self = GetTransform();
  engine::Vector3 position = self->Position();
  const float moved = position.x - wealth * x;
  // Must come before the clamp: NaN fails the comparison there and would end up at a bound, as
  // would an infinity.
  if (!std::isfinite(moved)) return;
  // With wealth 0.1, x = 1 moved by 10 gives 0, while x = 5 moved by -10 gives 6 and is held at
  // 5.5.
  position.x = std::fabs(moved) <= 5.5f ? moved : std::copysign(5.5f, moved);
  self->SetPosition(position);
}

// Calls are not counted: one EnablePlayerInput undoes any number of these.
void InputUtils::DisablePlayerInput() {
  if (_instance != nullptr && _instance->EventSystem != nullptr) _instance->EventSystem->SetEnabled(false);
}

void InputUtils::EnablePlayerInput() {
  if (_instance != nullptr && _instance->EventSystem != nullptr) _instance->EventSystem->SetEnabled(true);
}

const engine::TypeInfo& Reflect(engine::TypeTag<ButtonHandler>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<ButtonHandler>("ButtonHandler").Base<engine::Behaviour>().Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<SZUIRenderQueue>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<SZUIRenderQueue>("SZUIRenderQueue")
                                            .Base<engine::Behaviour>()
                                            .Field("renderQueue", &SZUIRenderQueue::renderQueue)
                                            .Field("runOnlyOnce", &SZUIRenderQueue::runOnlyOnce)
                                            .Field("isSetChildrens", &SZUIRenderQueue::isSetChildrens)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<Empty4Raycast>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<Empty4Raycast>("Empty4Raycast").Base<engine::ui::Image>().Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<CameraCol>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<CameraCol>("CameraCol")
                                            .Base<engine::Behaviour>()
                                            .Field("wealth", &CameraCol::wealth)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<InputUtils>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<InputUtils>("InputUtils")
                                            .Base<engine::Behaviour>()
                                            .Field("EventSystem", &InputUtils::EventSystem)
                                            .Register();
  return type;
}

// A new widget needs its own Reflect overload and a place in this list.
void RegisterUiWidgetTypes() {
  engine::RegisterTypes<Drag, RotaryTablePanel, ButtonHandler, SZUIRenderQueue, Empty4Raycast, CameraCol, InputUtils>();
}
