#pragma once
// GuideMaskBhv: a full-screen dimming image whose guide-mask material cuts a round hole over a
// target element. DoGuide centres the hole on the target, opens it to the whole canvas and
// from then on shrinks it each frame onto the target (in unscaled time, so a paused game still
// sees it close). The EventPermeate beside it lets presses through the hole to the target.
//
// The canvas measured in is GlobalObjs::s_canvas. Missing pieces (no target, canvas, image,
// material) are logged by name and leave the mask as it was. Main thread only.

#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas.h"

class GuideMaskBhv : public engine::Behaviour {
 public:
  static constexpr float SMOOTH_TIME = 0.3f;
  static constexpr const char* RADIUS_PROPERTY = "_Silder";

  engine::Ref<engine::SceneObject> target;
  std::shared_ptr<engine::Material> material;
  float diameter = 0;  // the radius the hole shrinks to, in canvas units
  float current = 0;   // the hole's radius now
  engine::Vector3 corners[4];
  float yVelocity = 0;

  // Points the mask at `newTarget`, or at the stored target when null.
  void DoGuide(engine::SceneObject* newTarget = nullptr);
  static engine::Vector2 WordToCanvasPos(const engine::ui::Canvas& canvas, engine::Vector3 world);

  // Whether DoGuide has placed the hole (the shrink runs from then on).
  bool IsGuiding() const { return m_guiding; }

 protected:
  void Update() override;

 private:
  bool m_guiding = false;
  bool m_warnedCanvasMode = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<GuideMaskBhv>);
