#pragma once
// CircleShaderController: a guide mask that walks through a list of image targets. Each
// ChangeTarget centres the hole on the next image, opens it to the canvas and lets the pointer
// through inside that image's rectangle (through the EventPenetrate beside it); the hole then
// shrinks onto the image each frame, in unscaled time.
//
// The canvas is the one on the scene object named "Canvas". The first target is taken at
// Start, so a template's fields and fields set in code right after AddComponent both count.
// Missing pieces are logged by name. Main thread only.

#include <memory>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "framework/ui/guide/event_penetrate.h"

class CircleShaderController : public engine::Behaviour {
 public:
  static constexpr const char* RADIUS_PROPERTY = "_Slider";

  engine::Ref<engine::ui::Image> Target;  // the current target
  engine::Ref<EventPenetrate> ev;
  int currentIndex = 0;  // the next target
  std::vector<engine::Ref<engine::ui::Image>> Targets;
  engine::Vector3 _corners[4];
  engine::Vector4 _center;  // not used
  float _radius = 0;        // the radius to shrink to
  std::shared_ptr<engine::Material> _material;
  float _currentRadius = 0;
  float _shrinkTime = 0.5f;
  float _shrinkVelocity = 0;

  // Moves the mask to the next image of Targets, wrapping after the last.
  void ChangeTarget();
  static engine::Vector2 WorldToCanvasPos(const engine::ui::Canvas& canvas, engine::Vector3 world);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool m_warnedCanvasMode = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<CircleShaderController>);
