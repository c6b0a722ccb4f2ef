#include "framework/tween/tween_bezier.h"

#include "framework/tween/bridge_write.h"

namespace Ondrel::Code {

namespace {

// The progress and the caller's bridge list, kept together for the tween's closures.
struct ProgressState {
  float progress = 0.0f;
  std::shared_ptr<TweenBezier::BridgeList> bridges;
  engine::Tween tween;
};

void WriteBridges(ProgressState& state) {
  // The size is taken once: a bridge that appends to the list joins next update, and one
  // that shrinks it cannot make this walk read past the end.
  const size_t count = state.bridges->size();
  for (size_t i = 0; i < count && i < state.bridges->size(); ++i) {
    const std::shared_ptr<IPropertyBridge> bridge = (*state.bridges)[i];
    if (!bridge || !bridge->Curve()) continue;
    bridge->Value(bridge->Curve()(state.progress));
  }
}

}  // namespace

engine::Tween TweenBezier::DOPropertyBridges(std::shared_ptr<BridgeList> bridges, float duration) {
  if (!bridges) bridges = std::make_shared<BridgeList>();
  auto state = std::make_shared<ProgressState>();
  state->bridges = std::move(bridges);
  // The state holds only the tween's handle, so the closures holding the state make no cycle.
  state->tween = engine::TweenManager::Global().To(
      [state] { return state->progress; },
      [state](float x) {
        state->progress = x;
        if (!detail::WriteOrLog("TweenBezier: a property bridge failed, the tween is killed",
                                [&] { WriteBridges(*state); }))
          state->tween.Kill();
      },
      1.0f, duration);
  return state->tween;
}

CubicBezierEasing TweenBezier::BuildEasing(float x1, float y1, float x2, float y2) {
  return CubicBezierEasing(static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2),
                           static_cast<double>(y2));
}

CubicBezierEasing TweenBezier::BuildEasing(engine::Vector2 p1, engine::Vector2 p2) {
  return BuildEasing(p1.x, p1.y, p2.x, p2.y);
}

CubicBezierEasing TweenBezier::BuildEasing(engine::Vector4 p) { return BuildEasing(p.x, p.y, p.z, p.w); }

}  // namespace Ondrel::Code
