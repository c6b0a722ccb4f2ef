#pragma once
// Plays a tween clip on the objects under a root as one float tween of the tweening library:
// a clock runs from 0 to the clip's duration (linear, one clip second per second) and each
// update writes every curve's value at the clock time into its property bridge.
//
//   auto clip = TweenClip::FromAsset(*asset);            // a ".anim" entry of a bundle
//   if (clip) TweenClipPlayer::DoAnimationClipAbsolute(*root, *clip).OnComplete(done);
//
// Curves whose object, component, type or property is missing are left out silently. A
// bridge whose target is destroyed during playback logs one error and stops the tween.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "framework/tween/property_bridge.h"
#include "framework/tween/property_name.h"
#include "framework/tween/tween_clip.h"
#include "framework/tween/ui_tween_kinds.h"

namespace Ondrel::Code {

class TweenClipPlayer {
 public:
  using BridgeList = std::vector<std::shared_ptr<PropertyBridge>>;

  // Buffers of the rotation bridges; emptied at the start of every set-up (bridges keep
  // the buffers they were given).
  static ShareBufferProvider DefaultShareBuffer;

  // The clip's recorded values.
  static engine::Tween DoAnimationClipAbsolute(engine::Transform& root, const TweenClip& clip);
  // Positions (anchored and local) offset so that at clip time refTime they equal their
  // current values; everything else plays recorded values.
  static engine::Tween DoAnimationClipRelative(engine::Transform& root, const TweenClip& clip, float refTime);
  // One bridge per usable curve, in curve order.
  static BridgeList GetPropertyBridges(const TweenClip& clip, engine::Transform& root);
  // The clock tween over `bridges`: 0 -> time over time seconds. reset: write the values at
  // clock 0 now.
  static engine::Tween Internal_DoAnimationClip(BridgeList bridges, float time, bool reset);

  // Plugs the program's UI types into the property table (anchored position, size delta,
  // anchors, pivot, graphic colour, canvas group alpha). Call once at start; until then
  // curves of those properties are left out.
  template <RectTransformKind R, GraphicKind G, CanvasGroupKind C>
  static void UseUiKinds();
};

template <RectTransformKind R, GraphicKind G, CanvasGroupKind C>
void TweenClipPlayer::UseUiKinds() {
  auto use = [](const PropertyName& name, auto make) { detail::SetBridgeMaker(name, make); };
  use(PropertyName::AnchoredPositionX, [] { return std::make_shared<AnchoredPosition<R>>(0); });
  use(PropertyName::AnchoredPositionY, [] { return std::make_shared<AnchoredPosition<R>>(1); });
  use(PropertyName::SizeDeltaX, [] { return std::make_shared<SizeDelta<R>>(0); });
  use(PropertyName::SizeDeltaY, [] { return std::make_shared<SizeDelta<R>>(1); });
  use(PropertyName::AnchorMinX, [] { return std::make_shared<AnchorMin<R>>(0); });
  use(PropertyName::AnchorMinY, [] { return std::make_shared<AnchorMin<R>>(1); });
  use(PropertyName::AnchorMaxX, [] { return std::make_shared<AnchorMax<R>>(0); });
  use(PropertyName::AnchorMaxY, [] { return std::make_shared<AnchorMax<R>>(1); });
  use(PropertyName::PivotX, [] { return std::make_shared<Pivot<R>>(0); });
  use(PropertyName::PivotY, [] { return std::make_shared<Pivot<R>>(1); });
  use(PropertyName::ColorR, [] { return std::make_shared<GraphicColor<G>>(0); });
  use(PropertyName::ColorG, [] { return std::make_shared<GraphicColor<G>>(1); });
  use(PropertyName::ColorB, [] { return std::make_shared<GraphicColor<G>>(2); });
  use(PropertyName::ColorA, [] { return std::make_shared<GraphicColor<G>>(3); });
  use(PropertyName::Alpha, [] { return std::make_shared<CanvasGroupAlpha<C>>(0); });
}

}  // namespace Ondrel::Code
