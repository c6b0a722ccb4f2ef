/*
 * Renders on the CPU from two process-wide lists, the enabled cameras and the registered draw
 * sources. RenderFrame clears the screen, lets the cameras render in depth order, then paints an
 * overlay pass with the GUI on top. Both kinds of pass go the same way: CollectDrawSources fills a
 * DrawList in sort order and Rasterize paints it into an ImageView of the screen or a texture.
 * InstallFrameRendering hooks this into the engine's frame loop.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/transform.h"
#include "engine/imgui/gui.h"
#include "engine/input/screen.h"
#include "engine/render/font_measurer.h"
#include "engine/render/gui_draw.h"
#include "engine/render/particle_system.h"
#include "engine/render/rasterizer.h"

namespace engine::render {

namespace {
// Allocated once and never deleted, so objects that unregister during program exit still find a
// live list.
std::vector<Camera*>& Cameras() {
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}
std::vector<DrawSource*>& Sources() {
  static auto* sources = new std::vector<DrawSource*>();
  return *sources;
}
// 0 means that no callback has been installed yet.
Engine::CallbackId s_renderCallback = 0;

// A texture that has no pixels yet gets them here, zeroed, at four bytes a pixel: 4 x 2 gives 32
// bytes. The sizes are widened before multiplying so that large ones do not overflow int.
ImageView TargetOf(const std::shared_ptr<RenderTexture>& target) {
  if (!target) return ScreenPixels();
  if (!target->IsCreated()) {
    target->ColorTexture()->MutablePixels().assign(
        static_cast<size_t>(target->width()) * static_cast<size_t>(target->height()) * 4, 0);
  }
  return target->View();
}
}  // namespace

// Null is ignored, and registering twice keeps the first position, which decides ties in sort
// order.
void RegisterDrawSource(DrawSource* source) {
  auto& sources = Sources();
  if (source && std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

void UnregisterDrawSource(DrawSource* source) { std::erase(Sources(), source); }

void CollectDrawSources(const RenderPass& pass, DrawList& list) {
  // A copy: a source may register or unregister others while it appends.
  std::vector<DrawSource*> sources = Sources();
  std::stable_sort(sources.begin(), sources.end(),
                   [](const DrawSource* a, const DrawSource* b) { return a->SortOrder() < b->SortOrder(); });
  // Each source is looked up in the live list again, since an earlier one may have unregistered it
  // and it may no longer exist. A source registered during this loop waits for the next pass.
  for (DrawSource* source : sources)
    if (std::find(Sources().begin(), Sources().end(), source) != Sources().end()) source->AppendQuads(pass, list);
}

int Camera::pixelWidth() const { return m_target ? m_target->width() : Screen::Width(); }
int Camera::pixelHeight() const { return m_target ? m_target->height() : Screen::Height(); }

// The view's height spans 2 * orthographicSize units, and x uses the same scale. With an 800 x 600
// target and size 5 that is 60 pixels per unit, so a point 2 units right of the eye lands at 2 *
// 60 + 400 = 520. A size of zero or less falls back to one pixel per unit.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 eye = GetTransform()->Position();
  const float pixelsPerUnit = orthographicSize > 0 ? static_cast<float>(pixelHeight()) / (2 * orthographicSize) : 1;
  return {(world.x - eye.x) * pixelsPerUnit + static_cast<float>(pixelWidth()) / 2,
          (world.y - eye.y) * pixelsPerUnit + static_cast<float>(pixelHeight()) / 2, world.z - eye.z};
}

// Inverse of WorldToScreenPoint, with the same fallback so that the two still round-trip: (520 -
// 400) / 60 = 2 units right of the eye.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector3 eye = GetTransform()->Position();
  const float unitsPerPixel = orthographicSize > 0 ? (2 * orthographicSize) / static_cast<float>(pixelHeight()) : 1;
  return {(screen.x - static_cast<float>(pixelWidth()) / 2) * unitsPerPixel + eye.x,
          (screen.y - static_cast<float>(pixelHeight()) / 2) * unitsPerPixel + eye.y, screen.z + eye.z};
}

void Camera::Render() {
  const ImageView target = TargetOf(m_target);
  // With Depth or Nothing the earlier pixels stay, which lets one camera paint over another.
  if (clearFlags == CameraClearFlags::SolidColor) Clear(target, ToColor32(backgroundColor));
  DrawList list;
  CollectDrawSources({this, target.width, target.height, cullingMask}, list);
  Rasterize(list, target);
  if (m_target) m_target->ColorTexture()->Apply();
}

// Sorts a copy, so the shared list keeps the order of enabling that settles ties.
std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> cameras = Cameras();
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

// Adds without looking for duplicates, so enabling and disabling must alternate.
void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

const TypeInfo& Reflect(TypeTag<CameraClearFlags>) {
  static const TypeInfo& type = EnumBuilder<CameraClearFlags>("engine.CameraClearFlags")
                                    .Entry("SolidColor", CameraClearFlags::SolidColor)
                                    .Entry("Depth", CameraClearFlags::Depth)
                                    .Entry("Nothing", CameraClearFlags::Nothing)
                                    .Register();
  return type;
}

// The static registers the type on the first call. Lookups go by these strings, so renaming one
// breaks its users. The target texture is not among the fields and has to be set from code.
const TypeInfo& Reflect(TypeTag<Camera>) {
  static const TypeInfo& type = TypeBuilder<Camera>("engine.Camera")
                                    .Base<Behaviour>()
                                    .Field("clearFlags", &Camera::clearFlags)
                                    .Field("backgroundColor", &Camera::backgroundColor)
                                    .Field("depth", &Camera::depth)
                                    .Field("cullingMask", &Camera::cullingMask)
                                    .Field("orthographic", &Camera::orthographic)
                                    .Field("orthographicSize", &Camera::orthographicSize)
                                    .Register();
  return type;
}

void RegisterRenderTypes() { RegisterTypes<CameraClearFlags, Camera, ParticleSystem>(); }

void RenderFrame() {
  const ImageView screen = ScreenPixels();
  Clear(screen, {0, 0, 0, 255});
  for (Camera* camera : Camera::AllCameras()) camera->Render();
  DrawList overlay;
  CollectDrawSources({nullptr, screen.width, screen.height, ~0u}, overlay);
  // Appended after the overlay sources, so the GUI is painted over them.
  AppendGuiDrawList(GUIContext::Current().GetDrawList(), overlay, screen.height);
  Rasterize(overlay, screen);
}

void InstallFrameRendering() {
  // The id alone is not enough: an engine reset can drop the callback while the id stays set, and
  // then it must be added again.
  if (s_renderCallback != 0 && Engine::HasFrameCallback(s_renderCallback)) return;
  s_renderCallback = Engine::AddFrameCallback(FramePhase::Render, [] { RenderFrame(); });
  // The console is drawn with real fonts now, so it is laid out with their metrics too.
  GUIContext::Current().SetTextMeasurer(&FontTextMeasurer::Instance());
}

}  // namespace engine::render
