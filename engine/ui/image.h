#pragma once
// Image: a sprite (or plain colour) in a rect, simple or sliced. RawImage: a texture with a uv
// rect. Both draw in their rect's colour times their canvas groups' alpha. Main thread only.

#include <memory>

#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class ImageType { Simple = 0, Sliced = 1 };

class Image : public Graphic, public ICanvasRaycastFilter {
 public:
  std::shared_ptr<const Sprite> sprite;  // null draws a plain rect of `color`
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;  // simple: fit the sprite's aspect inside the rect
  // A point counts as a hit when the sprite's alpha there is at least this; 0 or below makes
  // every point of the rect a hit whatever the texture.
  float alphaHitTestMinimumThreshold = 0;

  // The rect's size becomes the sprite's size in pixels.
  void SetNativeSize() override;
  void AppendQuads(const GraphicDrawContext& context) override;
  bool IsRaycastLocationValid(Vector2 screenPoint, const render::Camera* eventCamera) override;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<const Texture2D> texture;  // null draws a plain rect of `color`
  Rect uvRect{0, 0, 1, 1};                   // of the texture, v up

  // The rect's size becomes the texture's pixels covered by uvRect.
  void SetNativeSize() override;
  void AppendQuads(const GraphicDrawContext& context) override;
};

const TypeInfo& Reflect(TypeTag<ImageType>);
const TypeInfo& Reflect(TypeTag<Image>);
const TypeInfo& Reflect(TypeTag<RawImage>);

}  // namespace engine::ui
