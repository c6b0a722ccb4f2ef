/*
 * Sizes sprite and texture graphics to their pixels, tests pointer hits against a sprite's alpha,
 * and registers both graphics for reflection. A sprite made from a whole texture copies the name
 * and size into `info`; native sizing and the hit test then work from `info`, not from the
 * texture's own size. The raw graphic has no sprite, so its size comes from the texture and
 * `uvRect`. Setting a reflected asset property loads the asset and replaces the shared pointer
 * that the other methods read.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/ui/rect_utility.h"
#include "engine/ui/ui_assets.h"

namespace engine::ui {

// A null texture still yields a sprite, with `info` left at its defaults, so the result is
// non-null either way.
std::shared_ptr<const Sprite> Sprite::FromTexture(std::shared_ptr<const Texture2D> texture) {
  auto sprite = std::make_shared<Sprite>();
  if (texture) {
    sprite->info.name = texture->Name();
    sprite->info.width = static_cast<float>(texture->width());
    sprite->info.height = static_cast<float>(texture->height());
  }
  // Moved last, since the lines above still read `texture`.
  sprite->texture = std::move(texture);
  return sprite;
}

void Image::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr || !sprite) return;
  rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, sprite->info.width);
  rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, sprite->info.height);
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint, const render::Camera* eventCamera) {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  // Alpha is at most 1, so no pixel could reach a higher threshold.
  if (alphaHitTestMinimumThreshold > 1) return false;
  if (!sprite || !sprite->texture) return true;
  const RectTransform* rect = GetRectTransform();
  Vector2 local;
  if (rect == nullptr || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint, eventCamera, local))
    return false;
  const Rect r = rect->GetRect();
  // Keeps the divisions below from dividing by zero.
  if (r.width <= 0 || r.height <= 0) return false;
  // The rect shows the whole sprite: map the point into the sprite's pixels (row 0 at the top).
  const float u = Mathf::Clamp01((local.x - r.x) / r.width);
  const float v = Mathf::Clamp01((local.y - r.y) / r.height);
  const Texture2D& texture = *sprite->texture;
  const int column = static_cast<int>(std::floor(sprite->info.x + u * sprite->info.width));
  const int row = static_cast<int>(std::floor(sprite->info.y + (1 - v) * sprite->info.height));
  // At the right edge u is 1, one column past the sprite: x 16 and width 32 give column 48, which
  // a texture 48 wide clamps to 47.
  const int x = std::clamp(column, 0, texture.width() - 1);
  const int y = std::clamp(row, 0, texture.height() - 1);
  // Four bytes a pixel, alpha last: x 5, y 2 in a texture 16 wide is (2 * 16 + 5) * 4 + 3 = 151.
  const size_t index = (static_cast<size_t>(y) * static_cast<size_t>(texture.width()) + static_cast<size_t>(x)) * 4 + 3;
  // Without a stored pixel for this point there is no alpha to test, so the point counts as a hit.
  if (index >= texture.Pixels().size()) return true;
  // At a threshold of 0.5, alpha 128 (0.502) hits and 127 (0.498) misses.
  return static_cast<float>(texture.Pixels()[index]) / 255.0f >= alphaHitTestMinimumThreshold;
}

void RawImage::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr || !texture) return;
  // Rounded to whole pixels: 101 pixels at a uv width of 0.5 give 50.5, so 51.
  rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, std::round(static_cast<float>(texture->width()) * uvRect.width));
  rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, std::round(static_cast<float>(texture->height()) * uvRect.height));
}

const TypeInfo& Reflect(TypeTag<ImageType>) {
  static const TypeInfo& type = EnumBuilder<ImageType>("engine.ui.ImageType")
                                    .Entry("Simple", ImageType::Simple)
                                    .Entry("Sliced", ImageType::Sliced)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Image>) {
  static const TypeInfo& type = TypeBuilder<Image>("engine.ui.Image")
                                    .Base<Graphic>()
                                    .Property("sprite", [](const Image& i) { return SpriteAssetOf(i.sprite.get()); },
                                              [](Image& i, SpriteAsset s) { i.sprite = LoadSprite(s); })
                                    .Field("type", &Image::type)
                                    .Field("preserveAspect", &Image::preserveAspect)
                                    .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<RawImage>) {
  // `uvRect` travels as x, y, width, height; z and w are sizes, not the far corner.
  static const TypeInfo& type = TypeBuilder<RawImage>("engine.ui.RawImage")
                                    .Base<Graphic>()
                                    .Property("texture", [](const RawImage& i) { return i.texture ? i.texture->AssetPath() : std::string(); },
                                              [](RawImage& i, std::string path) { i.texture = LoadTexture(path); })
                                    .Property("uvRect", [](const RawImage& i) { return Vector4{i.uvRect.x, i.uvRect.y, i.uvRect.width, i.uvRect.height}; },
                                              [](RawImage& i, Vector4 v) { i.uvRect = {v.x, v.y, v.z, v.w}; })
                                    .Register();
  return type;
}

}  // namespace engine::ui
