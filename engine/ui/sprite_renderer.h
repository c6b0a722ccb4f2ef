#pragma once
// SpriteRenderer: a sprite (or, without one, a plain quad) in the world, drawn by every camera
// whose culling mask holds its object's layer, never by the overlay pass. The quad is centred
// on the object's world position, sized by the sprite's pixels per unit (or `size` without a
// sprite) times the object's own scale; rotation is not applied. Main thread only.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

class SpriteRenderer : public Behaviour, public render::DrawSource {
 public:
  std::shared_ptr<const Sprite> sprite;  // null draws a plain quad of `color`
  Color color = Color::White();
  Vector2 size{1, 1};    // world units, used without a sprite
  int sortingOrder = 0;  // lower paints first, among world sprites and canvases

  int SortOrder() const override { return sortingOrder; }
  void AppendQuads(const render::RenderPass& pass, render::DrawList& list) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

const TypeInfo& Reflect(TypeTag<SpriteRenderer>);

}  // namespace engine::ui
