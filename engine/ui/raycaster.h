#pragma once
// Raycasters find what lies under a screen point. BaseRaycaster: one source of hits (a
// canvas's graphics); every enabled one takes part in EventSystem::RaycastAll. GraphicRaycaster
// sits on a canvas's object and hits that canvas's graphics that are raycast targets, topmost
// first. Main thread only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class Canvas;
class Graphic;

class BaseRaycaster : public Behaviour {
 public:
  // Appends this raycaster's hits at eventData.position, topmost first.
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  virtual render::Camera* EventCamera() const { return nullptr; }
  // Hits of raycasters with a higher order come first.
  virtual int SortOrderPriority() const { return 0; }

  static const std::vector<BaseRaycaster*>& AllRaycasters();

 protected:
  BaseRaycaster() = default;
  void OnEnable() override;
  void OnDisable() override;
};

class GraphicRaycaster : public BaseRaycaster {
 public:
  // Skip graphics turned away from the camera (mirrored by a rotation).
  bool ignoreReversedGraphics = true;

  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  render::Camera* EventCamera() const override;
  int SortOrderPriority() const override;

  // The canvas's graphics in painting order (back to front): active, enabled, this canvas's
  // own (nested canvases paint their own).
  static void CollectGraphics(Canvas& canvas, std::vector<Graphic*>& graphics);

 private:
  std::vector<Graphic*> m_scratch;
};

const TypeInfo& Reflect(TypeTag<BaseRaycaster>);
const TypeInfo& Reflect(TypeTag<GraphicRaycaster>);

}  // namespace engine::ui
