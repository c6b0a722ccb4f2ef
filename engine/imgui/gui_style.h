#pragma once
// How GUI elements look and how they take space.

#include <optional>

#include "engine/math/vector.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;

  static constexpr RectOffset All(float v) { return {v, v, v, v}; }
  constexpr float Horizontal() const { return left + right; }
  constexpr float Vertical() const { return top + bottom; }
};

// A default-constructed style is bare, as a script's "new style" is: white text at the
// default size, no wrap, no padding, no margin, no background.
struct GUIStyle {
  static constexpr int DEFAULT_FONT_SIZE = 14;

  Color textColor = Color::White();
  int fontSize = 0;  // 0 or less: DEFAULT_FONT_SIZE
  bool wordWrap = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  RectOffset padding;  // between the element's rect and its text
  RectOffset margin;   // around the element in layout; ignored for explicit rects
  Color background = Color::Clear();        // fill behind the element; none when alpha is 0
  Color activeBackground = Color::Clear();  // fill while a button is held; none: background

  constexpr int EffectiveFontSize() const { return fontSize > 0 ? fontSize : DEFAULT_FONT_SIZE; }
};

// The styles that the element calls without an explicit style use.
struct GUISkin {
  GUIStyle label;
  GUIStyle button;
  GUIStyle box;
  GUIStyle scrollView;

  static GUISkin Default();
};

// Sizing of one layout element. By default an element fills the width of its container and
// takes the height its text needs; a layout scroll view takes the height left over.
struct LayoutOptions {
  std::optional<float> width;
  std::optional<float> height;
  bool expandHeight = false;  // share the container's spare height with other expanders

  static LayoutOptions Height(float h) { return {std::nullopt, h, false}; }
  static LayoutOptions Width(float w) { return {w, std::nullopt, false}; }
  static LayoutOptions ExpandHeight() { return {std::nullopt, std::nullopt, true}; }
};

}  // namespace engine
