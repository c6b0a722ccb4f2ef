#pragma once
// Small UI kinds for the tween tests: a rect transform, a graphic and a canvas group with
// just the members the tweens animate, registered for lookup by name ("test.RectTransform",
// "test.Graphic", "test.CanvasGroup", "test.Gauge").

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace Ondrel::Code::test {

class TestRectTransform : public engine::Transform {
 public:
  engine::Vector2 AnchoredPosition() const { return m_anchoredPosition; }
  void SetAnchoredPosition(engine::Vector2 v) { m_anchoredPosition = v; }
  engine::Vector2 SizeDelta() const { return m_sizeDelta; }
  void SetSizeDelta(engine::Vector2 v) { m_sizeDelta = v; }
  engine::Vector2 AnchorMin() const { return m_anchorMin; }
  void SetAnchorMin(engine::Vector2 v) { m_anchorMin = v; }
  engine::Vector2 AnchorMax() const { return m_anchorMax; }
  void SetAnchorMax(engine::Vector2 v) { m_anchorMax = v; }
  engine::Vector2 Pivot() const { return m_pivot; }
  void SetPivot(engine::Vector2 v) { m_pivot = v; }

 private:
  engine::Vector2 m_anchoredPosition, m_sizeDelta, m_anchorMin, m_anchorMax, m_pivot{0.5f, 0.5f};
};

class TestGraphic : public engine::Behaviour {
 public:
  engine::Color GetColor() const { return m_color; }
  void SetColor(engine::Color c) { m_color = c; }

 private:
  engine::Color m_color = engine::Color::White();
};

class TestCanvasGroup : public engine::Behaviour {
 public:
  float Alpha() const { return m_alpha; }
  void SetAlpha(float a) { m_alpha = a; }

 private:
  float m_alpha = 1;
};

// A component with reflected members of several kinds, for the reflection bridge.
class TestGauge : public engine::Behaviour {
 public:
  float level = 0;       // field "level"
  double precise = 0;    // field "precise"
  int count = 3;         // field "count": not a float
  std::string label;     // field "label"
  float Fill() const { return m_fill; }
  void SetFill(float v) { m_fill = v; }
  float Gauge() const { return m_fill * 2; }  // read-only property "Gauge"

 private:
  float m_fill = 0;
};

const engine::TypeInfo& Reflect(engine::TypeTag<TestRectTransform>);
const engine::TypeInfo& Reflect(engine::TypeTag<TestGraphic>);
const engine::TypeInfo& Reflect(engine::TypeTag<TestCanvasGroup>);
const engine::TypeInfo& Reflect(engine::TypeTag<TestGauge>);
// Registers the kinds and plugs them into clip playback.
void UseTestKinds();

}  // namespace Ondrel::Code::test
