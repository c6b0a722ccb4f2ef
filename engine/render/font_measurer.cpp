/*
 * Measures characters for the GUI through the text system.
 */
#include "engine/render/font_measurer.h"

#include "engine/render/text.h"

namespace engine::render {

float FontTextMeasurer::Advance(char32_t codepoint, int fontSize) const {
  if (codepoint == '\t') return 4 * TextSystem::Instance().Advance(' ', fontSize);
  // Tab has to be handled before this test, since it is below 0x20 itself and would otherwise get
  // zero width instead of four spaces.
  if (codepoint < 0x20 || codepoint == 0x7F) return 0;
  return TextSystem::Instance().Advance(codepoint, fontSize);
}

float FontTextMeasurer::LineHeight(int fontSize) const { return TextSystem::Instance().LineHeight(fontSize); }

const FontTextMeasurer& FontTextMeasurer::Instance() {
  static const FontTextMeasurer measurer;
  return measurer;
}

}  // namespace engine::render
