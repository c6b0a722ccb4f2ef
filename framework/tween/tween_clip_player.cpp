/*
 * Binds a clip's curves to objects below a root and plays them from one clock tween. Set-up
 * collects the bridges, the relative form then shifts the position bridges, and the clock tween
 * takes over the list and keeps it alive in its closures. Each update passes the clock time to
 * ApplyClock.
 */
#include "framework/tween/tween_clip_player.h"

#include "framework/tween/bridge_write.h"

namespace Ondrel::Code {

ShareBufferProvider TweenClipPlayer::DefaultShareBuffer(4);

namespace {

// The clock and the bridges, kept together for the tween's closures.
struct ClockState {
  float progress = 0.0f;
  TweenClipPlayer::BridgeList bridges;
  engine::Tween tween;
};

// False (after logging) when a bridge failed; the remaining bridges are not written.
bool ApplyClock(ClockState& state, float x) {
  state.progress = x;
  return detail::WriteOrLog("TweenClipPlayer: a property bridge failed, the clip stops", [&] {
    for (const auto& bridge : state.bridges) bridge->Value(bridge->Curve().Evaluate(x) + bridge->OffSet);
  });
}

}  // namespace

TweenClipPlayer::BridgeList TweenClipPlayer::GetPropertyBridges(const TweenClip& clip, engine::Transform& root) {
  DefaultShareBuffer.Clear();
  BridgeList bridges;
  for (const TweenClipCurve& curve : clip.m_Curves) {
    std::shared_ptr<PropertyBridge> bridge;
    if (PropertyBridge::TryGetPropertyBridge(root, curve, DefaultShareBuffer, bridge)) bridges.push_back(std::move(bridge));
  }
  return bridges;
}

engine::Tween TweenClipPlayer::Internal_DoAnimationClip(BridgeList bridges, float time, bool reset) {
  auto state = std::make_shared<ClockState>();
  state->bridges = std::move(bridges);
  // A failed reset cannot kill a tween that does not exist yet, so the result is kept until the
  // tween is made.
  const bool resetFailed = reset && !ApplyClock(*state, 0.0f);
  state->tween = engine::TweenManager::Global().To(
      [state] { return state->progress; },
      [state](float x) {
        if (!ApplyClock(*state, x)) state->tween.Kill();
      },
      time, time);
  // Keeps the clock equal to elapsed seconds. With an OutQuad ease, a 2 s clip would stand at 1.5
  // s after 1 s.
  state->tween.SetEase(engine::Ease::Linear);
  if (resetFailed) state->tween.Kill();
  return state->tween;
}

engine::Tween TweenClipPlayer::DoAnimationClipAbsolute(engine::Transform& root, const TweenClip& clip) {
  return Internal_DoAnimationClip(GetPropertyBridges(clip, root), clip.m_Duration, false);
}

engine::Tween TweenClipPlayer::DoAnimationClipRelative(engine::Transform& root, const TweenClip& clip, float refTime) {
  BridgeList bridges = GetPropertyBridges(clip, root);
  // With the element at 7 and the curve at 5 for refTime, the offset is 2, and each later write of
  // this bridge is raised by 2.
  for (const auto& bridge : bridges)
    if (bridge->IsPosition()) bridge->OffSet = bridge->Value() - bridge->Curve().Evaluate(refTime);
  return Internal_DoAnimationClip(std::move(bridges), clip.m_Duration, false);
}

}  // namespace Ondrel::Code
