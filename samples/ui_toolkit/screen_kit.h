/*
 * Creates a text element with its string, size, colour and alignment in a single call, and
 * supplies the colour constants the sample screens draw with.
 */
#pragma once
// What the sample screens share: labels and a palette.

#include <string>

#include "engine/testing/ui_harness.h"
#include "engine/ui/text.h"

namespace screen_kit {

// The returned reference lets a screen create a label with an empty string and fill it in later.
inline engine::ui::Text& Label(engine::testing::UiHarness& ui, const std::string& name, engine::ui::Rect rect,
                               const std::string& text, int size, engine::Color color,
                               engine::ui::RectTransform* parent = nullptr,
                               engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter) {
  engine::ui::Text& label = ui.Add<engine::ui::Text>(name, rect, parent);
  label.SetText(text);
  label.fontSize = size;
  label.color = color;
  label.alignment = alignment;
  // A caption lies over its button, so it must not take pointer hits itself; the tap has to land
  // on the button's image.
  label.raycastTarget = false;
  return label;
}

constexpr engine::Color BACKDROP{0.10f, 0.11f, 0.16f, 1};
constexpr engine::Color PANEL{0.18f, 0.20f, 0.28f, 1};
constexpr engine::Color SLOT{0.26f, 0.28f, 0.38f, 1};
constexpr engine::Color GOLD{1.00f, 0.80f, 0.25f, 1};
constexpr engine::Color LIGHT{0.93f, 0.94f, 0.97f, 1};

}  // namespace screen_kit
