/*
 * Builds the default skin: labels, buttons and boxes get padding and 4 px margins, while the
 * scroll view style stays bare, so a stacked view spans its container's full width.
 */
#include "engine/imgui/gui_style.h"

namespace engine {

GUISkin GUISkin::Default() {
  GUISkin skin;
  skin.label.padding = RectOffset::All(2);
  skin.label.margin = RectOffset::All(4);

  // The order is left, right, top, bottom.
  skin.button.padding = {6, 6, 3, 3};
  skin.button.margin = RectOffset::All(4);
  skin.button.alignment = TextAnchor::MiddleCenter;
  skin.button.background = {0.25f, 0.25f, 0.25f, 0.9f};
  skin.button.activeBackground = {0.45f, 0.45f, 0.45f, 1.0f};

  skin.box.padding = RectOffset::All(4);
  skin.box.margin = RectOffset::All(4);
  skin.box.alignment = TextAnchor::UpperCenter;
  skin.box.background = {0.0f, 0.0f, 0.0f, 0.6f};
  return skin;
}

}  // namespace engine
