#pragma once
// Text: a UTF-8 label laid out by the text renderer (FreeType and HarfBuzz) in its rect, with
// the font's fallback chain. As a layout element it prefers the size of its unwrapped text
// (width) and of its text wrapped at its rect's width (height). Main thread only.

#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/reflection.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_anchor.h"

namespace engine::ui {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
 public:
  std::shared_ptr<const Font> font;  // null: the built-in font
  int fontSize = 14;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  const std::string& GetText() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }

  // The text laid out in the rect at the canvas's scale (what is drawn).
  render::TextLayout Layout() const;
  // Code points no font of the chain has, for the current text.
  int MissingGlyphs() const { return Layout().missingGlyphs; }

  float PreferredWidth() const override;
  float PreferredHeight() const override;
  void AppendQuads(const GraphicDrawContext& context) override;

 private:
  render::TextSettings Settings() const;

  std::string m_text;
};

const TypeInfo& Reflect(TypeTag<HorizontalWrapMode>);
const TypeInfo& Reflect(TypeTag<Text>);

}  // namespace engine::ui
