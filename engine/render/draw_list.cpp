/*
 * Collects quads in painting order and prints them as text that can be compared exactly. Clip
 * rects and canvas spaces sit in tables of their own, and a quad refers to them by index. The dump
 * writes clips, spaces and distinct materials first and quads last, so a quad line can point back
 * to them by number.
 */
#include "engine/render/draw_list.h"

#include <charconv>
#include <cstdio>

#include "engine/assets/asset.h"

namespace engine::render {

namespace {

// Two decimals, trailing zeros dropped, "-0" as "0": the same text on every machine.
void AppendNumber(std::string& out, float value) {
  // The largest finite float has 39 integer digits; with a sign, the point and two decimals that
  // makes 43 characters, so 48 is enough.
  char buffer[48];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
  std::string_view text(buffer, ec == std::errc() ? static_cast<size_t>(end - buffer) : 0);
  // Only text with a point is trimmed: "10.50" becomes "10.5" and "3.00" becomes "3", while "inf"
  // passes unchanged. The check also keeps back() off an empty view when the conversion fails.
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out += text;
}

void AppendPoint(std::string& out, Vector2 p) {
  out += '(';
  AppendNumber(out, p.x);
  out += ',';
  AppendNumber(out, p.y);
  out += ')';
}

// Falls from path to name to size, so two unnamed textures of equal size read the same in a dump.
std::string TextureName(const Texture2D* texture) {
  if (!texture) return "white";
  if (!texture->AssetPath().empty()) return texture->AssetPath();
  if (!texture->Name().empty()) return texture->Name();
  return std::to_string(texture->width()) + "x" + std::to_string(texture->height());
}

}  // namespace

bool IsAxisAligned(const Quad& q) {
  const auto& v = q.vertices;
  // The comparison is exact, without tolerance. Nothing orders the sides, so a mirrored or
  // zero-size rectangle passes too.
  return v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
         v[0].position.y == v[3].position.y && v[1].position.y == v[2].position.y && v[0].uv.x == v[1].uv.x &&
         v[2].uv.x == v[3].uv.x && v[0].uv.y == v[3].uv.y && v[1].uv.y == v[2].uv.y;
}

Quad& DrawList::AddRect(float xMin, float yMin, float xMax, float yMax, Color32 color, const Texture2D* texture,
                        Vector4 uvRect) {
  Quad quad;
  // uvRect carries the bottom-left uv in x, y and the top-right uv in z, w.
  quad.vertices = {Vertex{{xMin, yMin}, {uvRect.x, uvRect.y}}, Vertex{{xMin, yMax}, {uvRect.x, uvRect.w}},
                   Vertex{{xMax, yMax}, {uvRect.z, uvRect.w}}, Vertex{{xMax, yMin}, {uvRect.z, uvRect.y}}};
  quad.color = color;
  quad.texture = texture;
  return Add(quad);
}

// The reference points into the vector, so the next Add or AddRect may invalidate it; finish
// setting the quad's fields first.
Quad& DrawList::Add(const Quad& quad) { return m_quads.emplace_back(quad); }

// Entries are only ever appended, so an index stays valid until Clear.
int DrawList::AddClipRect(ClipRect rect) {
  for (size_t i = 0; i < m_clips.size(); ++i)
    if (m_clips[i] == rect) return static_cast<int>(i);
  m_clips.push_back(rect);
  return static_cast<int>(m_clips.size() - 1);
}

int DrawList::AddSpace(CanvasSpace space) {
  for (size_t i = 0; i < m_spaces.size(); ++i)
    if (m_spaces[i] == space) return static_cast<int>(i);
  m_spaces.push_back(space);
  return static_cast<int>(m_spaces.size() - 1);
}

// The tables are emptied together because quads hold indices into the other two.
void DrawList::Clear() {
  m_quads.clear();
  m_clips.clear();
  m_spaces.clear();
}

std::string DrawList::Dump() const {
  std::string out;
  for (size_t i = 0; i < m_clips.size(); ++i) {
    out += "clip " + std::to_string(i) + " ";
    AppendPoint(out, {m_clips[i].xMin, m_clips[i].yMin});
    out += '-';
    AppendPoint(out, {m_clips[i].xMax, m_clips[i].yMax});
    out += '\n';
  }
  for (size_t i = 0; i < m_spaces.size(); ++i) {
    out += "space " + std::to_string(i) + " origin ";
    AppendPoint(out, m_spaces[i].origin);
    out += " scale ";
    AppendNumber(out, m_spaces[i].scale);
    out += '\n';
  }
  // Materials are told apart by pointer: two objects with the same path get two lines.
  std::vector<const Material*> materials;
  for (const Quad& q : m_quads) {
    if (!q.material) continue;
    bool seen = false;
    for (const Material* m : materials) seen = seen || m == q.material;
    if (seen) continue;
    materials.push_back(q.material);
    out += "material " + std::to_string(materials.size() - 1) + " " + q.material->Shader() + " queue " +
           std::to_string(q.material->renderQueue());
    if (!q.material->AssetPath().empty()) out += " " + q.material->AssetPath();
    out += '\n';
  }
  for (size_t i = 0; i < m_quads.size(); ++i) {
    const Quad& q = m_quads[i];
    out += "quad " + std::to_string(i);
    if (q.objectId != 0) out += " obj " + std::to_string(q.objectId);
    if (IsAxisAligned(q)) {
      out += " rect ";
      // Opposite corners are enough here, since IsAxisAligned has tied the other two to them.
      AppendPoint(out, q.vertices[0].position);
      out += '-';
      AppendPoint(out, q.vertices[2].position);
      out += " uv ";
      AppendPoint(out, q.vertices[0].uv);
      out += '-';
      AppendPoint(out, q.vertices[2].uv);
    } else {
      for (const Vertex& v : q.vertices) {
        out += ' ';
        AppendPoint(out, v.position);
        out += "uv";
        AppendPoint(out, v.uv);
      }
    }
    char color[16];
    std::snprintf(color, sizeof color, "%02x%02x%02x%02x", q.color.r, q.color.g, q.color.b, q.color.a);
    out += std::string(" color ") + color + " tex " + TextureName(q.texture);
    if (q.material) {
      // The search needs no bound: the earlier pass recorded every non-null material in the list.
      size_t index = 0;
      while (materials[index] != q.material) ++index;
      out += " mat " + std::to_string(index);
    }
    if (q.clip != NO_CLIP) out += " clip " + std::to_string(q.clip);
    if (q.space != TARGET_SPACE) out += " space " + std::to_string(q.space);
    if (q.sampling == Sampling::Nearest) out += " nearest";
    out += '\n';
  }
  return out;
}

}  // namespace engine::render
