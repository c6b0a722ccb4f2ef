#pragma once
// Canvas: the root of a UI tree. Its scene object's RectTransform is driven by the canvas: it
// covers the screen, sized screen / scaleFactor in canvas units, so canvas units times the
// scale factor are screen pixels. UI screen points have their origin at the bottom left, y
// up. In overlay mode the canvas's world space is screen pixels; in camera mode the canvas
// sits `planeDistance` in front of its camera and fills that camera's view. A canvas below
// another canvas is nested: it draws in its root's pass and sorts by its own order only with
// overrideSorting. Main thread only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Behaviour, public render::DrawSource {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Camera mode only; a camera-mode canvas without one draws as an overlay.
  Ref<render::Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;
  bool overrideSorting = false;  // nested canvases only
  float referencePixelsPerUnit = 100;

  float ScaleFactor() const { return m_scaleFactor; }
  // Non-finite or non-positive values are refused with an error (the scale divides sizes).
  void SetScaleFactor(float value);

  RectTransform* GetRectTransform() const;
  bool IsRootCanvas() const;
  Canvas* RootCanvas() const;
  // The order this canvas sorts by: its own for a root or an overriding nested canvas, else
  // its root's.
  int EffectiveSortingOrder() const;
  // The camera events and drawing go through; null for overlay (world = screen pixels).
  render::Camera* EventCamera() const;

  // Makes the root rect cover the screen at the current scale (roots only; cheap when
  // nothing changed). The frame's UI passes call it; tests may call it after resizing.
  void UpdateRootRect();

  // Every enabled canvas, roots and nested, in the order they were enabled.
  static const std::vector<Canvas*>& AllCanvases();
  // Places every root canvas and runs the layout pass over it now.
  static void ForceUpdateCanvases();

  // Root canvases paint their graphics in hierarchy order: overlays in the overlay pass, camera
  // canvases in their camera's pass (when their layer is in its culling mask).
  int SortOrder() const override { return sortingOrder; }
  void AppendQuads(const render::RenderPass& pass, render::DrawList& list) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool DrawsIn(const render::RenderPass& pass) const;

  float m_scaleFactor = 1;
};

const TypeInfo& Reflect(TypeTag<Canvas>);
const TypeInfo& Reflect(TypeTag<RenderMode>);

// The nearest enabled canvas at or above `object`, or null.
Canvas* FindCanvas(const SceneObject* object);

}  // namespace engine::ui
