#pragma once
// Cameras and what they draw. A camera paints into its target texture, or the screen when it
// has none: it clears as its flags say, then asks each registered draw source (UI canvases in
// camera mode, world sprites) for quads, in sort order, and rasterises them. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_texture.h"

namespace engine::render {

class Camera;

enum class CameraClearFlags : uint8_t { SolidColor, Depth, Nothing };

// One pass of the renderer: a camera's, or the overlay pass (camera null) that paints
// screen-space canvases over the screen after every camera.
struct RenderPass {
  const Camera* camera = nullptr;
  int width = 0, height = 0;  // the target, in pixels
  uint32_t cullingMask = ~0u; // the camera's; all layers for the overlay pass
};

// Something that paints into passes. Register it while it is able to draw; the registry does
// not own it, and a source must unregister before it goes away.
class DrawSource {
 public:
  virtual ~DrawSource() = default;
  // Lower orders paint first; equal orders paint in registration order.
  virtual int SortOrder() const { return 0; }
  // Appends this source's quads for `pass` (it checks the camera and mask itself).
  virtual void AppendQuads(const RenderPass& pass, DrawList& list) = 0;
};

void RegisterDrawSource(DrawSource* source);
void UnregisterDrawSource(DrawSource* source);

class Camera : public Behaviour {
 public:
  // Null means the screen.
  const std::shared_ptr<RenderTexture>& targetTexture() const { return m_target; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { m_target = std::move(target); }
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  float depth = 0;             // lower depths render first
  uint32_t cullingMask = ~0u;  // layers drawn
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height in world units

  int pixelWidth() const;
  int pixelHeight() const;
  // Orthographic mapping: the camera's position is the view's centre; z passes through.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;

  // Renders this camera once into its target now.
  void Render();

  // Enabled cameras, by depth (ties in the order they were enabled).
  static std::vector<Camera*> AllCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<RenderTexture> m_target;
};

const TypeInfo& Reflect(TypeTag<CameraClearFlags>);
const TypeInfo& Reflect(TypeTag<Camera>);
// Names the render module's reflected types (cameras), for templates and lookup by name.
void RegisterRenderTypes();

// Builds `pass`'s draw list from the registered sources (in sort order).
void CollectDrawSources(const RenderPass& pass, DrawList& list);

// One frame onto the screen: clears it to black, renders every enabled camera that targets the
// screen or a texture by depth, then the overlay pass, then the immediate-mode GUI's draw list
// (the debug console) on top.
void RenderFrame();

// Makes FramePhase::Render call RenderFrame each frame (the window and screenshot modes), and
// lays the immediate-mode GUI out with the fonts it is drawn with; headless runs leave it off
// and render only when asked. Idempotent between engine resets.
void InstallFrameRendering();

}  // namespace engine::render
