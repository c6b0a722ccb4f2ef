#pragma once
// The small widgets of the UI kit. Main thread only.
//   ButtonHandler    pressed feedback: its parent scales to 1.2 while the pointer is down
//   SZUIRenderQueue  sets the render queue of its graphics' own materials
//   Empty4Raycast    an invisible image that catches pointer input over its whole rect
//   CameraCol        pans its object horizontally within ±5.5
//   InputUtils       switches all UI input off and on through an event system

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "framework/core/scene_singleton.h"

class ButtonHandler : public engine::Behaviour, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
 public:
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;

 protected:
  // A press cut short by a disable must not leave the parent enlarged.
  void OnDisable() override;
};

// The "renderers" are the UI graphics on its object (and below it with isSetChildrens). Each
// gets its own copy of its material before the first change, so graphics sharing the
// material keep their queue; a graphic with no material is skipped.
class SZUIRenderQueue : public engine::Behaviour {
 public:
  int renderQueue = 3000;
  bool runOnlyOnce = true;
  bool isSetChildrens = false;

 protected:
  void Start() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
};

class Empty4Raycast : public engine::ui::Image {
 public:
  // Nothing to draw: the graphic exists only for raycasts.
  void AppendQuads(const engine::ui::GraphicDrawContext&) override {}

 protected:
  void Awake() override;
};

class CameraCol : public SceneSingleton<CameraCol> {
 public:
  float wealth = 0.1f;

  // x = current x − wealth·x, clamped to ±5.5; a non-finite x (or result) is ignored.
  void SetCameraPos(float x);
};

class InputUtils : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::EventSystem> EventSystem;

  // Both do nothing before an InputUtils was created (or after it was destroyed), or when its
  // EventSystem is unset.
  static void DisablePlayerInput();
  static void EnablePlayerInput();
  static InputUtils* Instance() { return _instance.Get(); }

 protected:
  void Awake() override { _instance = this; }

 private:
  static inline engine::Ref<InputUtils> _instance;
};

const engine::TypeInfo& Reflect(engine::TypeTag<ButtonHandler>);
const engine::TypeInfo& Reflect(engine::TypeTag<SZUIRenderQueue>);
const engine::TypeInfo& Reflect(engine::TypeTag<Empty4Raycast>);
const engine::TypeInfo& Reflect(engine::TypeTag<CameraCol>);
const engine::TypeInfo& Reflect(engine::TypeTag<InputUtils>);
// Makes the widgets known to templates.
void RegisterUiWidgetTypes();
