#pragma once
// Real font metrics for the immediate-mode GUI, so the console's boxes fit the text the
// renderer draws into them. Main thread only, like the text system.

#include "engine/imgui/text_layout.h"

namespace engine::render {

class FontTextMeasurer final : public engine::TextMeasurer {
 public:
  float Advance(char32_t codepoint, int fontSize) const override;
  float LineHeight(int fontSize) const override;
  static const FontTextMeasurer& Instance();
};

}  // namespace engine::render
