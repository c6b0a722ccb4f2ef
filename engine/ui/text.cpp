/*
 * Feeds a label's fields to the text system, both to measure it for layout and to draw it.
 * Settings gathers the fields afresh on each call, and Layout, PreferredWidth, PreferredHeight and
 * AppendQuads all build on it. Nothing is cached, so the public fields can be written directly and
 * take effect at the next measurement or draw, at the price of a new layout each time.
 */
#include "engine/ui/text.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_draw.h"
#include "engine/ui/ui_assets.h"

namespace engine::render {
// Defined in the enum's own namespace so that an unqualified Reflect call finds it through its
// TypeTag argument; the alias in engine::ui would not bring it into that lookup.
const TypeInfo& Reflect(TypeTag<TextAnchor>) {
  static const TypeInfo& type = EnumBuilder<TextAnchor>("engine.ui.TextAnchor")
                                    .Entry("UpperLeft", TextAnchor::UpperLeft)
                                    .Entry("UpperCenter", TextAnchor::UpperCenter)
                                    .Entry("UpperRight", TextAnchor::UpperRight)
                                    .Entry("MiddleLeft", TextAnchor::MiddleLeft)
                                    .Entry("MiddleCenter", TextAnchor::MiddleCenter)
                                    .Entry("MiddleRight", TextAnchor::MiddleRight)
                                    .Entry("LowerLeft", TextAnchor::LowerLeft)
                                    .Entry("LowerCenter", TextAnchor::LowerCenter)
                                    .Entry("LowerRight", TextAnchor::LowerRight)
                                    .Register();
  return type;
}
}  // namespace engine::render

namespace engine::ui {

render::TextSettings Text::Settings() const {
  render::TextSettings settings;
  settings.fontSize = fontSize;
  settings.lineSpacing = lineSpacing;
  settings.alignment = alignment;
  settings.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  settings.bestFit = resizeTextForBestFit;
  settings.minSize = resizeTextMinSize;
  settings.maxSize = resizeTextMaxSize;
  const Canvas* canvas = GetCanvas();
  // The root canvas sets the scale, also for a label under a nested canvas. Without a canvas one
  // unit is one pixel.
  settings.pixelsPerUnit = canvas ? canvas->RootCanvas()->ScaleFactor() : 1;
  return settings;
}

render::TextLayout Text::Layout() const {
  const RectTransform* rect = GetRectTransform();
  // Without a rect the box is zero by zero, so callers that need a real box test for the rect
  // themselves, as AppendQuads does.
  const Vector2 size = rect ? rect->GetRect().size() : Vector2{};
  return render::TextSystem::Instance().Layout(m_text, font, Settings(), size);
}

float Text::PreferredWidth() const {
  render::TextSettings settings = Settings();
  // Best fit would choose the font size from the box, but the box is what the layout is asking for
  // here, so the width is measured at the plain fontSize. PreferredSize gets no box either, which
  // keeps the answer independent of the current rect.
  settings.bestFit = false;
  return render::TextSystem::Instance().PreferredSize(m_text, font, settings).x;
}

float Text::PreferredHeight() const {
  render::TextSettings settings = Settings();
  // Off for the same reason as in PreferredWidth: the height must follow from fontSize, not from
  // the height the rect has now.
  settings.bestFit = false;
  const RectTransform* rect = GetRectTransform();
  // Text that overflows sideways, or has no rect, has no width to wrap at, so its height does not
  // depend on the rect.
  if (!settings.wrap || rect == nullptr) return render::TextSystem::Instance().PreferredSize(m_text, font, settings).y;
  // Wrapped at the width the horizontal pass gave the rect, with room to grow downwards.
  return render::TextSystem::Instance().Layout(m_text, font, settings, {rect->GetRect().width, 1e6f}).height;
}

void Text::AppendQuads(const GraphicDrawContext& context) {
  const RectTransform* rect = GetRectTransform();
  // Leaves before the layout, so an empty label costs no text work when drawn.
  if (rect == nullptr || m_text.empty()) return;
  const render::TextLayout layout = Layout();
  // Remembers where this label's quads begin, because the list already holds those of earlier
  // graphics: with 12 quads there, tagging starts at index 12 and leaves the first 12 alone.
  const size_t first = context.list->Quads().size();
  render::TextSystem::AppendQuads(layout, *context.list, context.Corners(*rect)[0], context.pixelsPerUnit,
                                  context.Tint(color), context.clip, GetSceneObject()->InstanceId());
  context.Tag(first, material.get(), GetSceneObject()->InstanceId());
}

const TypeInfo& Reflect(TypeTag<HorizontalWrapMode>) {
  static const TypeInfo& type = EnumBuilder<HorizontalWrapMode>("engine.ui.HorizontalWrapMode")
                                    .Entry("Wrap", HorizontalWrapMode::Wrap)
                                    .Entry("Overflow", HorizontalWrapMode::Overflow)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Text>) {
  // The font is exposed as its asset path: a null font reads as an empty string, and writing a
  // path loads the font. Reading missingGlyphs runs a full layout, so it is not a cheap property
  // to poll.
  static const TypeInfo& type = TypeBuilder<Text>("engine.ui.Text")
                                    .Base<Graphic>()
                                    .Property("text", &Text::GetText, &Text::SetText)
                                    .Property("font", [](const Text& t) { return t.font ? t.font->AssetPath() : std::string(); },
                                              [](Text& t, std::string path) { t.font = LoadFont(path); })
                                    .Field("fontSize", &Text::fontSize)
                                    .Field("lineSpacing", &Text::lineSpacing)
                                    .Field("alignment", &Text::alignment)
                                    .Field("horizontalOverflow", &Text::horizontalOverflow)
                                    .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
                                    .Field("resizeTextMinSize", &Text::resizeTextMinSize)
                                    .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
                                    .Property("missingGlyphs", &Text::MissingGlyphs)
                                    .Register();
  return type;
}

}  // namespace engine::ui
