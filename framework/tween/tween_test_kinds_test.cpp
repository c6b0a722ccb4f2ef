// Registration of the test kinds (linked into this folder's test program only).
#include "framework/tween/tween_test_kinds.h"

#include "engine/core/reflection_builder.h"
#include "framework/tween/tween_clip_player.h"

namespace Ondrel::Code::test {

const engine::TypeInfo& Reflect(engine::TypeTag<TestRectTransform>) {
  // The static is initialized on the first call only, so the type is registered once and later
  // calls return the same object. Tests compare types by address and depend on this.
  static const engine::TypeInfo& type =
      engine::TypeBuilder<TestRectTransform>("test.RectTransform").Base<engine::Transform>().Register();
  return type;
}
const engine::TypeInfo& Reflect(engine::TypeTag<TestGraphic>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<TestGraphic>("test.Graphic").Base<engine::Behaviour>().Register();
  return type;
}
const engine::TypeInfo& Reflect(engine::TypeTag<TestCanvasGroup>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<TestCanvasGroup>("test.CanvasGroup").Base<engine::Behaviour>().Register();
  return type;
}
const engine::TypeInfo& Reflect(engine::TypeTag<TestGauge>) {
  // Members are listed by the names that the reflection bridge looks up. Fill has a getter and a
  // setter, while Gauge has only a getter and is therefore read-only.
  static const engine::TypeInfo& type = engine::TypeBuilder<TestGauge>("test.Gauge")
                                            .Base<engine::Behaviour>()
                                            .Field("level", &TestGauge::level)
                                            .Field("precise", &TestGauge::precise)
                                            .Field("count", &TestGauge::count)
                                            .Field("label", &TestGauge::label)
                                            .Property("Fill", &TestGauge::Fill, &TestGauge::SetFill)
                                            .Property("Gauge", &TestGauge::Gauge)
                                            .Register();
  return type;
}

// Registration makes the type names in clips resolve; the second call tells playback which classes
// stand for rect, graphic and canvas group. Runs before each fixture test, so it must bear being
// repeated.
void UseTestKinds() {
  engine::RegisterTypes<TestRectTransform, TestGraphic, TestCanvasGroup, TestGauge>();
  TweenClipPlayer::UseUiKinds<TestRectTransform, TestGraphic, TestCanvasGroup>();
}

}  // namespace Ondrel::Code::test
