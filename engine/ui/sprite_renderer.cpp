/*
 * Turns an object's position, scale and sprite into one screen-space quad per camera pass.
 * OnEnable and OnDisable put the renderer on and off the list of draw sources, and AppendQuads
 * then decides for each pass whether and where to draw. It keeps no state between passes, so a
 * changed field shows in the next one.
 */
#include "engine/ui/sprite_renderer.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/nine_slice.h"
#include "engine/render/rasterizer.h"

namespace engine::ui {

void SpriteRenderer::AppendQuads(const render::RenderPass& pass, render::DrawList& list) {
  if (pass.camera == nullptr) return;
  const SceneObject* object = GetSceneObject();
  // Masking with 31 keeps the shift inside the 32-bit mask; layer 4 tests bit 16.
  if ((pass.cullingMask & (1u << static_cast<unsigned>(object->Layer() & 31))) == 0) return;
  const Transform* transform = GetTransform();
  const Vector3 scale = transform->LocalScale();
  Vector2 extent = size;
  // A pixelsPerUnit of zero or less falls back to `size` instead of dividing by it.
  if (sprite && sprite->pixelsPerUnit > 0) extent = {sprite->info.width / sprite->pixelsPerUnit, sprite->info.height / sprite->pixelsPerUnit};
  const float halfWidth = extent.x * scale.x / 2, halfHeight = extent.y * scale.y / 2;
  const Vector3 centre = transform->Position();
  const Vector3 low = pass.camera->WorldToScreenPoint({centre.x - halfWidth, centre.y - halfHeight, centre.z});
  const Vector3 high = pass.camera->WorldToScreenPoint({centre.x + halfWidth, centre.y + halfHeight, centre.z});
  // The shared pointer keeps the object's memory but not its life: a destroyed texture is still
  // non-null, so IsAlive decides.
  const Texture2D* texture = sprite && sprite->texture && sprite->texture->IsAlive() ? sprite->texture.get() : nullptr;
  const Vector4 uv = texture ? render::SpriteUvRect(sprite->info, *texture) : Vector4{0, 0, 1, 1};
  render::Quad& quad = list.AddRect(low.x, low.y, high.x, high.y, render::ToColor32(color), texture, uv);
  quad.objectId = object->InstanceId();
}

void SpriteRenderer::OnEnable() { render::RegisterDrawSource(this); }
void SpriteRenderer::OnDisable() { render::UnregisterDrawSource(this); }

const TypeInfo& Reflect(TypeTag<SpriteRenderer>) {
  static const TypeInfo& type = TypeBuilder<SpriteRenderer>("engine.SpriteRenderer")
                                    .Base<Behaviour>()
                                    .Field("color", &SpriteRenderer::color)
                                    .Field("size", &SpriteRenderer::size)
                                    .Field("sortingOrder", &SpriteRenderer::sortingOrder)
                                    .Register();
  return type;
}

}  // namespace engine::ui
