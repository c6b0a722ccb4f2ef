#pragma once
// The UI types that tweens animate (rectangle transform, graphic, canvas group) belong to the
// UI layer. Tween code is written against these shapes so that it works with whichever types
// the program uses; TweenClipPlayer::UseUiKinds plugs the concrete types into clip playback.

#include <concepts>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace Ondrel::Code {

// A transform with anchors: anchored position, size delta, anchor minimum and maximum, pivot.
template <class R>
concept RectTransformKind = std::derived_from<R, engine::Transform> && requires(R& rect, engine::Vector2 v) {
  { rect.AnchoredPosition() } -> std::convertible_to<engine::Vector2>;
  rect.SetAnchoredPosition(v);
  { rect.SizeDelta() } -> std::convertible_to<engine::Vector2>;
  rect.SetSizeDelta(v);
  { rect.AnchorMin() } -> std::convertible_to<engine::Vector2>;
  rect.SetAnchorMin(v);
  { rect.AnchorMax() } -> std::convertible_to<engine::Vector2>;
  rect.SetAnchorMax(v);
  { rect.Pivot() } -> std::convertible_to<engine::Vector2>;
  rect.SetPivot(v);
};

// A UI graphic with a colour.
template <class G>
concept GraphicKind = std::derived_from<G, engine::Component> && requires(G& graphic, engine::Color c) {
  { graphic.GetColor() } -> std::convertible_to<engine::Color>;
  graphic.SetColor(c);
};

// A canvas group with an alpha.
template <class C>
concept CanvasGroupKind = std::derived_from<C, engine::Component> && requires(C& group, float a) {
  { group.Alpha() } -> std::convertible_to<float>;
  group.SetAlpha(a);
};

}  // namespace Ondrel::Code
