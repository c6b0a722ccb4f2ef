/*
 * Turns UTF-8 text into positioned glyph rectangles that point into an atlas of rendered bitmaps.
 * A layout decodes the text, picks a face for each cluster from a fallback chain, shapes runs of
 * one face, breaks the glyphs into lines, and then, only if placement is wanted, renders the
 * glyphs and computes their positions. The faces, glyph bitmaps and advances are shared by all
 * calls through one State. A face has a single current size, so SetSize must come before metrics,
 * shaping or rendering use it. Shaping works in 26.6 pixels, while results are divided by
 * pixelsPerUnit.
 */
#include "engine/render/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/imgui/text_layout.h"
#include "engine/log/log.h"
#include "engine/render/glyph_atlas.h"

namespace engine::render {

namespace {

constexpr int MAX_PIXEL_SIZE = 512;

// An opened font with its FreeType and HarfBuzz handles. FreeType reads the font's bytes in place,
// so `font` must keep them alive until the face is closed. pixelSize is the size last set on the
// handles, 0 before the first SetSize.
struct Face {
  std::shared_ptr<const Font> font;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int pixelSize = 0;
};

struct GlyphKey {
  const Face* face;
  uint32_t glyph;
  int pixelSize;
  bool operator<(const GlyphKey& o) const {
    return std::tie(face, glyph, pixelSize) < std::tie(o.face, o.glyph, o.pixelSize);
  }
};

struct CachedGlyph {
  detail::AtlasSlot slot;
  int left = 0, top = 0;  // bitmap offset from the pen, y up
};

// Offsets are kept because clusters are reported in bytes: in "é!" with a two-byte é, the code
// points sit at offsets 0 and 2.
struct CodePoint {
  char32_t value;
  uint32_t offset;  // byte offset in the text
};

// A shaped glyph with its pen advance, in 26.6 pixels.
struct Shaped {
  Face* face;
  uint32_t glyph;
  int32_t advance, xOffset, yOffset;
  uint32_t cluster;
  char32_t first;  // the cluster's first code point (line breaking)
  bool breakBefore;
};

// True for code points that stay with the one before them, such as a combining accent after its
// letter. AssignFaces uses this to keep a base and its marks in one face, since shaping cannot
// combine them across two runs.
bool IsMark(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);  // joiner, variation selectors
  }
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Closing punctuation that must not start a line in CJK text.
bool NoBreakBefore(char32_t c) {
  static constexpr char32_t CLOSERS[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）', U'》', U'」', U'』',
                                         U'】', U'…', U'.', U',', U'!', U'?', U':', U';', U')', U']', U'}'};
  return std::find(std::begin(CLOSERS), std::end(CLOSERS), c) != std::end(CLOSERS);
}

std::vector<CodePoint> Decode(std::string_view text) {
  std::vector<CodePoint> out;
  // DecodeUtf8 moves `pos` forward itself, so the offset has to be saved before the call.
  for (size_t pos = 0; pos < text.size();) {
    const uint32_t offset = static_cast<uint32_t>(pos);
    out.push_back({DecodeUtf8(text, pos), offset});
  }
  return out;
}

std::vector<uint8_t> ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

struct TextSystem::State {
  FT_Library library = nullptr;
  // Held by pointer so that a Face keeps its address as the vector grows; byFont, the glyph keys
  // and the shaped glyphs refer to it by that address.
  std::vector<std::unique_ptr<Face>> faces;
  std::unordered_map<const Font*, Face*> byFont;
  std::vector<std::shared_ptr<const Font>> cjk;
  std::shared_ptr<const Font> builtin;
  bool defaultsLoaded = false;
  std::map<GlyphKey, CachedGlyph> glyphs;
  std::unordered_map<uint64_t, float> advances;  // (code point << 16 | pixel size) of the built-in chain
  detail::GlyphAtlas atlas{ATLAS_SIZE};

  State() { FT_Init_FreeType(&library); }
  ~State() {
    Drop();
    FT_Done_FreeType(library);
  }
  // Closes the faces and empties what depends on them. The glyph keys hold Face addresses and the
  // cached glyphs refer to atlas slots, so these have to go together. The HarfBuzz font holds its
  // own reference to the FreeType face, and both are released before faces.clear() lets go of the
  // font bytes. The chosen built-in and CJK fonts are kept, and their faces are opened again on
  // demand.
  void Drop() {
    for (auto& face : faces) {
      hb_font_destroy(face->hb);
      FT_Done_Face(face->ft);
    }
    faces.clear();
    byFont.clear();
    glyphs.clear();
    advances.clear();
    atlas = detail::GlyphAtlas(ATLAS_SIZE);
  }

  void LoadDefaults() {
    if (defaultsLoaded) return;
    // Set before loading, so a font that fails to load is logged once and not tried again on each
    // layout.
    defaultsLoaded = true;
    if (!builtin) {
      auto font = LoadFontFile(ENGINE_FONT_DEJAVU);
      if (font) builtin = *font;
      else Log::Error("text: no built-in font: " + font.Error());
    }
    if (cjk.empty()) {
      auto font = LoadFontFile(ENGINE_FONT_WQY);
      if (font) cjk.push_back(*font);
      else Log::Warning("text: no CJK fallback font: " + font.Error());
    }
  }

  Face* FaceOf(const std::shared_ptr<const Font>& font) {
    if (!font) return nullptr;
    if (auto it = byFont.find(font.get()); it != byFont.end()) return it->second;
    FT_Face ft = nullptr;
    const auto& bytes = font->bytes();
    Face* result = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft) == 0) {
      auto face = std::make_unique<Face>();
      face->font = font;
      face->ft = ft;
      face->hb = hb_ft_font_create_referenced(ft);
      faces.push_back(std::move(face));
      result = faces.back().get();
    } else {
      Log::Error("text: cannot read font " + font->AssetPath());
    }
    // A failure is stored as null too, so the same font is not parsed and logged again until Drop.
    byFont[font.get()] = result;
    return result;
  }

  void SetSize(Face& face, int pixelSize) {
    if (face.pixelSize == pixelSize) return;
    FT_Set_Pixel_Sizes(face.ft, 0, static_cast<FT_UInt>(pixelSize));
    // HarfBuzz caches the scale of the FreeType face and must be told of the change, or shaping
    // would go on with advances of the previous size.
    hb_ft_font_changed(face.hb);
    face.pixelSize = pixelSize;
  }

  // The fallback order is the requested font, the CJK fonts, then the built-in one. The first face
  // also supplies the line metrics. With a null font the built-in one comes first, and the
  // duplicate test keeps it from being added again at the end. Fonts that cannot be opened are
  // left out, so the chain may be empty.
  std::vector<Face*> Chain(const std::shared_ptr<const Font>& font) {
    LoadDefaults();
    std::vector<Face*> chain;
    auto add = [&](const std::shared_ptr<const Font>& f) {
      Face* face = FaceOf(f);
      if (face && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    };
    add(font ? font : builtin);
    for (const auto& f : cjk) add(f);
    add(builtin);
    return chain;
  }

  // Renders a glyph on first use and returns the cached entry afterwards. A glyph that fails to
  // render is cached with an empty slot, so it is not retried. The reference stays valid as the
  // map grows, but not past Drop.
  const CachedGlyph& Glyph(Face& face, uint32_t glyph, int pixelSize) {
    const GlyphKey key{&face, glyph, pixelSize};
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    CachedGlyph cached;
    SetSize(face, pixelSize);
    // Embedded bitmaps are skipped so that the outline is rendered to 8-bit grey. The result lives
    // in the face's single glyph slot, which the next load overwrites, so it goes to the atlas at
    // once.
    if (FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = face.ft->glyph->bitmap;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= 0)
        cached.slot = atlas.Add(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch);
      cached.left = face.ft->glyph->bitmap_left;
      cached.top = face.ft->glyph->bitmap_top;
    }
    return glyphs.emplace(key, cached).first->second;
  }
};

namespace {

// The face for each cluster: the first in the chain that has all its code points, else the
// first that has its base; null when none has the base (a missing glyph).
std::vector<Face*> AssignFaces(const std::vector<CodePoint>& cps, const std::vector<Face*>& chain) {
  std::vector<Face*> out(cps.size(), nullptr);
  for (size_t begin = 0; begin < cps.size();) {
    // A cluster is a base and the marks after it. For "e" with a combining accent, a face with
    // both wins over an earlier one that has only "e". At least one code point is consumed each
    // time, so a mark at the start of the text serves as its own base.
    size_t end = begin + 1;
    while (end < cps.size() && IsMark(cps[end].value)) ++end;
    Face* chosen = nullptr;
    Face* baseOnly = nullptr;
    for (Face* face : chain) {
      if (FT_Get_Char_Index(face->ft, cps[begin].value) == 0) continue;
      if (!baseOnly) baseOnly = face;
      bool all = true;
      for (size_t i = begin + 1; i < end && all; ++i) all = FT_Get_Char_Index(face->ft, cps[i].value) != 0;
      if (all) {
        chosen = face;
        break;
      }
    }
    std::fill(out.begin() + static_cast<long>(begin), out.begin() + static_cast<long>(end), chosen ? chosen : baseOnly);
    begin = end;
  }
  return out;
}

}  // namespace

TextSystem& TextSystem::Instance() {
  static TextSystem* system = new TextSystem();  // never destroyed: quads may point into its atlas
  return *system;
}

TextSystem::TextSystem() : m_state(std::make_unique<State>()) {}
TextSystem::~TextSystem() = default;

void TextSystem::SetCjkFallbacks(std::vector<std::shared_ptr<const Font>> fonts) {
  // The defaults are loaded first, so that a later lazy load cannot add to or replace what is set
  // here.
  m_state->LoadDefaults();
  m_state->cjk = std::move(fonts);
}

void TextSystem::SetBuiltinFont(std::shared_ptr<const Font> font) {
  m_state->LoadDefaults();
  m_state->builtin = std::move(font);
}

const std::shared_ptr<const Font>& TextSystem::BuiltinFont() {
  m_state->LoadDefaults();
  return m_state->builtin;
}

float TextSystem::Advance(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
  // The clamped size is at most 512 and fits the low 16 bits: 'A' (65) at 20 pixels gives 65 *
  // 65536 + 20 = 4259860. An advance of 0, for a code point no face has, is cached as well.
  const uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize);
  if (auto it = m_state->advances.find(key); it != m_state->advances.end()) return it->second;
  float advance = 0;
  for (Face* face : m_state->Chain(nullptr)) {
    const FT_UInt glyph = FT_Get_Char_Index(face->ft, codepoint);
    if (glyph == 0) continue;
    m_state->SetSize(*face, pixelSize);
    advance = static_cast<float>(hb_font_get_glyph_h_advance(face->hb, glyph)) / 64.0f;
    break;
  }
  return m_state->advances[key] = advance;
}

float TextSystem::LineHeight(int pixelSize) {
  const std::vector<Face*> chain = m_state->Chain(nullptr);
  if (chain.empty()) return static_cast<float>(pixelSize);
  m_state->SetSize(*chain.front(), std::clamp(pixelSize, 1, MAX_PIXEL_SIZE));
  return std::round(static_cast<float>(chain.front()->ft->size->metrics.height) / 64.0f);
}

size_t TextSystem::AtlasPageCount() const { return m_state->atlas.PageCount(); }

void TextSystem::ResetCaches() { m_state->Drop(); }

namespace {

struct Line {
  size_t begin, end;  // glyph range
  int32_t width;      // 26.6, trailing spaces left out
};

// Shapes each paragraph by runs of one face; marks each glyph where a line may start.
void Shape(TextSystem::State& state, const std::vector<CodePoint>& cps, const std::vector<Face*>& faces, int pixelSize,
           std::vector<Shaped>& out, std::vector<size_t>& paragraphStarts, int& missing) {
  hb_buffer_t* buffer = hb_buffer_create();
  // A paragraph start is a glyph index. "a\nb" gives 0 and 1, empty text gives 0 alone, and a
  // trailing newline adds a start equal to the glyph count, which becomes an empty last line.
  paragraphStarts.push_back(0);
  for (size_t begin = 0; begin < cps.size();) {
    if (cps[begin].value == '\n') {
      paragraphStarts.push_back(out.size());
      ++begin;
      continue;
    }
    Face* face = faces[begin];
    size_t end = begin + 1;
    while (end < cps.size() && cps[end].value != '\n' && faces[end] == face) ++end;
    // Code points without a face produce no glyph and take no width; they are only counted,
    // control characters excepted.
    if (!face) {
      for (size_t i = begin; i < end; ++i)
        if (!IsControl(cps[i].value)) ++missing;
      begin = end;
      continue;
    }
    state.SetSize(*face, pixelSize);
    hb_buffer_clear_contents(buffer);
    // hb_buffer_add does not set the content type, and the guess below needs it.
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    for (size_t i = begin; i < end; ++i)
      if (!IsControl(cps[i].value)) hb_buffer_add(buffer, cps[i].value, cps[i].offset);
    hb_buffer_guess_segment_properties(buffer);
    // The guess fills in script and language; its direction is then overridden, so right-to-left
    // scripts are laid out left to right too. Clusters therefore come back in ascending order,
    // which lets `cp` below only move forward.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(face->hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    size_t cp = begin;
    for (unsigned i = 0; i < count; ++i) {
      while (cp + 1 < end && cps[cp + 1].offset <= info[i].cluster) ++cp;
      out.push_back({face, info[i].codepoint, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset, info[i].cluster,
                     cps[cp].value, false});
    }
    begin = end;
  }
  hb_buffer_destroy(buffer);
  for (size_t i = 1; i < out.size(); ++i) {
    const Shaped& prev = out[i - 1];
    Shaped& cur = out[i];
    // Glyphs of one cluster are never parted here. In "ab cd" a line may start at "c", not at the
    // space; between two wide characters it may start at the second, unless that is closing
    // punctuation.
    if (cur.cluster == prev.cluster) continue;
    const bool afterSpace = prev.first == ' ' && cur.first != ' ';
    const bool aroundWide = (IsWideCodepoint(prev.first) || IsWideCodepoint(cur.first)) && cur.first != ' ';
    cur.breakBefore = (afterSpace || aroundWide) && !NoBreakBefore(cur.first);
  }
}

// Greedy lines; a word longer than the width is broken inside it.
std::vector<Line> BreakLines(const std::vector<Shaped>& glyphs, const std::vector<size_t>& paragraphStarts,
                             bool wrap, int64_t maxWidth) {
  std::vector<Line> lines;
  auto trimmedWidth = [&](size_t begin, size_t end) {
    int32_t w = 0, trimmed = 0;
    for (size_t i = begin; i < end; ++i) {
      w += glyphs[i].advance;
      if (glyphs[i].first != ' ') trimmed = w;
    }
    return trimmed;
  };
  for (size_t p = 0; p < paragraphStarts.size(); ++p) {
    const size_t pEnd = p + 1 < paragraphStarts.size() ? paragraphStarts[p + 1] : glyphs.size();
    size_t lineBegin = paragraphStarts[p], lastBreak = lineBegin, i = lineBegin;
    int64_t width = 0;
    while (i < pEnd) {
      const Shaped& g = glyphs[i];
      if (i > lineBegin && g.breakBefore) lastBreak = i;
      // With advances of 10 and a width of 35, "ab cd" overflows at "c" (30 + 10), is cut there,
      // and its first line has a trimmed width of 20. "abcd" at width 25 has no break and is cut
      // before "c". Spaces never overflow, and a line takes at least one glyph, so even a zero
      // width makes progress.
      if (wrap && g.first != ' ' && i > lineBegin && width + g.advance > maxWidth) {
        size_t cut = lastBreak > lineBegin ? lastBreak : i;
        while (cut > lineBegin + 1 && glyphs[cut].cluster == glyphs[cut - 1].cluster) --cut;  // keep clusters whole
        lines.push_back({lineBegin, cut, trimmedWidth(lineBegin, cut)});
        lineBegin = cut;
        while (lineBegin < pEnd && glyphs[lineBegin].first == ' ') ++lineBegin;  // spaces hang at the break
        // Glyphs between the cut and the overflow move to the new line, so measuring restarts from
        // its beginning.
        i = lastBreak = lineBegin;
        width = 0;
        continue;
      }
      width += g.advance;
      ++i;
    }
    lines.push_back({lineBegin, pEnd, trimmedWidth(lineBegin, pEnd)});
  }
  return lines;
}

}  // namespace

namespace {
struct Metrics {
  int lineHeight = 0, ascender = 0;  // whole pixels
};

TextLayout LayoutAt(TextSystem::State& state, std::string_view text, const std::vector<Face*>& chain, int fontSize,
                    const TextSettings& settings, Vector2 rectSize, bool place) {
  TextLayout layout;
  layout.fontSize = fontSize;
  const float ppu = settings.pixelsPerUnit > 0 && std::isfinite(settings.pixelsPerUnit) ? settings.pixelsPerUnit : 1;
  // Shaping happens at device size: font size 14 at 1.5 pixels per unit is set at 21 pixels.
  const int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * ppu)), 1, MAX_PIXEL_SIZE);
  if (chain.empty()) return layout;
  Face& primary = *chain.front();
  state.SetSize(primary, pixelSize);
  Metrics metrics;
  const float spacing = std::isfinite(settings.lineSpacing) ? settings.lineSpacing : 1;
  metrics.lineHeight = static_cast<int>(std::lround(static_cast<double>(primary.ft->size->metrics.height) / 64.0 * spacing));
  metrics.ascender = static_cast<int>((primary.ft->size->metrics.ascender + 63) / 64);

  const std::vector<CodePoint> cps = Decode(text);
  const std::vector<Face*> faces = AssignFaces(cps, chain);
  std::vector<Shaped> glyphs;
  std::vector<size_t> paragraphs;
  Shape(state, cps, faces, pixelSize, glyphs, paragraphs, layout.missingGlyphs);

  // Non-finite sides become a huge finite size, because the conversion to 26.6 integers below
  // needs a value that fits; negative sides become 0.
  const double rectW = std::isfinite(rectSize.x) ? std::max(0.0f, rectSize.x) * ppu : 1e9;
  const double rectH = std::isfinite(rectSize.y) ? std::max(0.0f, rectSize.y) * ppu : 1e9;
  const std::vector<Line> lines = BreakLines(glyphs, paragraphs, settings.wrap, static_cast<int64_t>(std::floor(rectW * 64)));
  int32_t widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  layout.lineCount = static_cast<int>(lines.size());
  const int blockH = metrics.lineHeight * layout.lineCount;
  // Rounded up to whole pixels: 650 / 64 is about 10.2 and gives 11.
  layout.width = static_cast<float>((widest + 63) / 64) / ppu;
  layout.height = static_cast<float>(blockH) / ppu;
  // Size-only calls stop here, before glyphs are rendered into the atlas.
  if (!place) return layout;

  // Alignment counts across, then down: 5 gives column 2 and row 1, right-aligned and vertically
  // centred. With a rect 100 high and a block of 40, row 1 puts the top at 70, so the block spans
  // 70 to 30.
  const int column = static_cast<int>(settings.alignment) % 3, row = static_cast<int>(settings.alignment) / 3;
  double top = rectH;  // y up, from the rect's bottom
  if (row == 1) top = (rectH + blockH) / 2;
  if (row == 2) top = blockH;
  const int topPixel = static_cast<int>(std::floor(top));
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const double lineW = line.width / 64.0;
    double left = 0;
    if (column == 1) left = (rectW - lineW) / 2;
    if (column == 2) left = rectW - lineW;
    // Lines start on a whole pixel, since a cached bitmap has no sub-pixel variants. The pen then
    // keeps its fraction, and each glyph is rounded separately, so rounding errors do not add up
    // along the line.
    int64_t pen = static_cast<int64_t>(std::floor(left)) * 64;
    const int baseline = topPixel - metrics.ascender - static_cast<int>(l) * metrics.lineHeight;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Shaped& g = glyphs[i];
      const CachedGlyph& cached = state.Glyph(*g.face, g.glyph, pixelSize);
      if (cached.slot.page) {
        const int64_t x = (pen + g.xOffset + 32) / 64 + cached.left;
        const int64_t yTop = baseline + (g.yOffset + 32) / 64 + cached.top;
        PlacedGlyph placed;
        placed.xMin = static_cast<float>(x) / ppu;
        placed.xMax = static_cast<float>(x + cached.slot.width) / ppu;
        placed.yMax = static_cast<float>(yTop) / ppu;
        placed.yMin = static_cast<float>(yTop - cached.slot.height) / ppu;
        const float size = static_cast<float>(TextSystem::ATLAS_SIZE);
        // The slot's y grows downward and v upward, so the slot's bottom edge gives the smaller v.
        placed.uv = {static_cast<float>(cached.slot.x) / size, 1 - static_cast<float>(cached.slot.y + cached.slot.height) / size,
                     static_cast<float>(cached.slot.x + cached.slot.width) / size, 1 - static_cast<float>(cached.slot.y) / size};
        placed.atlas = cached.slot.page;
        placed.cluster = g.cluster;
        layout.glyphs.push_back(placed);
      }
      pen += g.advance;
    }
  }
  return layout;
}
}  // namespace

TextLayout TextSystem::Layout(std::string_view text, const std::shared_ptr<const Font>& font,
                              const TextSettings& settings, Vector2 rectSize) {
  const std::vector<Face*> chain = m_state->Chain(font);
  int size = std::max(1, settings.fontSize);
  if (settings.bestFit) {
    // The largest size that fits, by bisection (a layout only grows with its size).
    int lo = std::max(1, std::min(settings.minSize, settings.maxSize)), hi = std::max(lo, settings.maxSize);
    auto fits = [&](int s) {
      const TextLayout probe = LayoutAt(*m_state, text, chain, s, settings, rectSize, false);
      // A small tolerance absorbs rounding from the division by pixelsPerUnit. Width is not tested
      // when wrapping, as lines are broken to fit it.
      return probe.height <= rectSize.y + 1e-3f && (settings.wrap || probe.width <= rectSize.x + 1e-3f);
    };
    // If even the smallest size does not fit, it is used anyway. For sizes 10 to 20 where 16 is
    // the largest fit, the probes are 15, 18, 16 and 17.
    size = lo;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      if (fits(mid)) size = mid, lo = mid + 1;
      else hi = mid - 1;
    }
  }
  return LayoutAt(*m_state, text, chain, size, settings, rectSize, true);
}

// Measures at settings.fontSize even when bestFit is set; only newlines start new lines.
Vector2 TextSystem::PreferredSize(std::string_view text, const std::shared_ptr<const Font>& font,
                                  const TextSettings& settings) {
  TextSettings unwrapped = settings;
  unwrapped.wrap = false;
  const TextLayout layout = LayoutAt(*m_state, text, m_state->Chain(font), std::max(1, settings.fontSize), unwrapped,
                                     {INFINITY, INFINITY}, false);
  return {layout.width, layout.height};
}

void TextSystem::AppendQuads(const TextLayout& layout, DrawList& list, Vector2 rectOrigin, float scale, Color32 color,
                             int clip, int objectId) {
  // Glyph positions are relative to the rect's lower left corner and are scaled before the origin
  // is added: origin 100, xMin 8 and scale 2 give 116.
  for (const PlacedGlyph& g : layout.glyphs) {
    Quad& q = list.AddRect(rectOrigin.x + g.xMin * scale, rectOrigin.y + g.yMin * scale, rectOrigin.x + g.xMax * scale,
                           rectOrigin.y + g.yMax * scale, color, g.atlas, g.uv);
    q.clip = clip;
    q.objectId = objectId;
  }
}

Outcome<std::shared_ptr<const Font>> LoadFontFile(const std::string& path) {
  bool ok = false;
  std::vector<uint8_t> bytes = ReadFile(path, ok);
  // This covers only a file that cannot be opened; whether its bytes form a font is left to
  // Font::Decode.
  if (!ok) return Fail(path + ": cannot open font file");
  auto font = Font::Decode(path, std::move(bytes));
  if (!font) return Fail(font.Error());
  return std::shared_ptr<const Font>(*font);
}

}  // namespace engine::render
