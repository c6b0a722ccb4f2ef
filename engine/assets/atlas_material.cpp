/*
 * Turns parsed JSON into sprite atlases and materials, and holds the material's property access.
 * Both parsers check the type of a value before converting it, because nlohmann::json throws on a
 * mismatch while callers expect a failed Outcome with the path in its text. The first bad value
 * ends the parse and the partly filled object is dropped. Material properties live in four
 * separate JSON tables, which the setters fill and the getters read back.
 */
#include "engine/assets/asset.h"

namespace engine {
namespace {

// Reads a fixed-size number array member; false with a reason when it is malformed.
template <size_t N>
bool ReadNumbers(const nlohmann::json& object, const char* key, float (&out)[N], std::string& error) {
  auto it = object.find(key);
  // A missing member counts as success and leaves out as it was, so the caller's initial values
  // act as defaults.
  if (it == object.end()) return true;
  if (!it->is_array() || it->size() != N) {
    error = std::string("\"") + key + "\" must be an array of " + std::to_string(N) + " numbers";
    return false;
  }
  // Elements are written as they are checked, so out may be partly overwritten when this fails.
  // Callers must not use it after a false result.
  for (size_t i = 0; i < N; ++i) {
    if (!(*it)[i].is_number()) {
      error = std::string("\"") + key + "\" must be an array of " + std::to_string(N) + " numbers";
      return false;
    }
    out[i] = (*it)[i].get<float>();
  }
  return true;
}

}  // namespace

Outcome<std::shared_ptr<SpriteAtlas>> SpriteAtlas::Parse(std::string path, const nlohmann::json& document) {
  if (!document.is_object() || !document.contains("texture") || !document["texture"].is_string())
    return Fail(path + ": sprite atlas needs a \"texture\" path");
  auto sprites = document.find("sprites");
  if (sprites == document.end() || !sprites->is_array()) return Fail(path + ": sprite atlas needs a \"sprites\" array");
  // The path is copied, not moved, because the error messages below still need it.
  auto atlas = std::shared_ptr<SpriteAtlas>(new SpriteAtlas(path));
  atlas->m_texturePath = document["texture"].get<std::string>();
  for (size_t i = 0; i < sprites->size(); ++i) {
    const nlohmann::json& entry = (*sprites)[i];
    // Sprites are identified by their zero-based position, since the name may be the very thing
    // that is missing.
    std::string where = path + ": sprite " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
      return Fail(where + " needs a \"name\"");
    SpriteInfo info;
    info.name = entry["name"].get<std::string>();
    // Defaults for optional members: the pivot is the centre of the sprite and the border is zero
    // on each side.
    float rect[4] = {0, 0, 0, 0}, pivot[2] = {0.5f, 0.5f}, border[4] = {0, 0, 0, 0};
    std::string error;
    // Checked separately because ReadNumbers accepts a missing member, which would let a sprite
    // through with a zero-sized rectangle.
    if (!entry.contains("rect")) return Fail(where + " (\"" + info.name + "\") needs a \"rect\"");
    // Stops at the first malformed member, so error describes that one.
    if (!ReadNumbers(entry, "rect", rect, error) || !ReadNumbers(entry, "pivot", pivot, error) ||
        !ReadNumbers(entry, "border", border, error))
      return Fail(where + " (\"" + info.name + "\"): " + error);
    info.x = rect[0];
    info.y = rect[1];
    info.width = rect[2];
    info.height = rect[3];
    info.pivot = {pivot[0], pivot[1]};
    info.border = {border[0], border[1], border[2], border[3]};
    atlas->m_sprites.push_back(std::move(info));
  }
  return atlas;
}

// A linear search in document order, so the first of several sprites with the same name wins. The
// pointer refers into m_sprites and is valid only while the atlas lives.
const SpriteInfo* SpriteAtlas::Find(std::string_view name) const {
  for (const auto& sprite : m_sprites)
    if (sprite.name == name) return &sprite;
  return nullptr;
}

Material::Material(std::string path, std::string shader) : Asset(AssetKind::Material, std::move(path)), m_shader(std::move(shader)) {}

// Copies the property tables by value, so later changes to either material do not reach the other.
// Textures are held as paths, so no image data is duplicated. A new member of Material must be
// added here too, or clones will lose it.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(AssetPath(), m_shader);
  copy->m_renderQueue = m_renderQueue;
  copy->m_floats = m_floats;
  copy->m_colors = m_colors;
  copy->m_vectors = m_vectors;
  copy->m_textures = m_textures;
  return copy;
}

Outcome<std::shared_ptr<Material>> Material::Parse(std::string path, const nlohmann::json& document) {
  if (!document.is_object() || !document.contains("shader") || !document["shader"].is_string())
    return Fail(path + ": material needs a \"shader\" name");
  auto material = std::make_shared<Material>(path, document["shader"].get<std::string>());
  if (auto queue = document.find("renderQueue"); queue != document.end()) {
    // A number written with a fraction, such as 3100.0, is refused too, because the JSON library
    // stores it as floating point.
    if (!queue->is_number_integer()) return Fail(path + ": \"renderQueue\" must be an integer");
    material->m_renderQueue = queue->get<int>();
  }
  // Each group is optional, and a key outside this list is ignored. A name may occur in more than
  // one group, since each has its own table.
  for (const char* key : {"floats", "colors", "vectors", "textures"}) {
    auto it = document.find(key);
    if (it == document.end()) continue;
    if (!it->is_object()) return Fail(path + ": \"" + key + "\" must be an object");
    for (const auto& [name, value] : it->items()) {
      std::string where = path + ": property \"" + name + "\"";
      if (std::string_view(key) == "floats") {
        if (!value.is_number()) return Fail(where + " must be a number");
        material->SetFloat(name, value.get<float>());
      } else if (std::string_view(key) == "colors" || std::string_view(key) == "vectors") {
        const bool color = std::string_view(key) == "colors";
        const char* shape = color ? " must be [r, g, b, a]" : " must be [x, y, z, w]";
        if (!value.is_array() || value.size() != 4) return Fail(where + shape);
        // All four elements are checked before any is converted, as get would throw on a string or
        // null.
        for (const auto& c : value)
          if (!c.is_number()) return Fail(where + shape);
        const float v[4] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
        if (color) material->SetColor(name, {v[0], v[1], v[2], v[3]});
        else material->SetVector(name, {v[0], v[1], v[2], v[3]});
      } else {
        if (!value.is_string()) return Fail(where + " must be a texture path");
        material->SetTexture(name, value.get<std::string>());
      }
    }
  }
  return material;
}

// The getters return a default for an unknown name, so this is how a caller tells a stored 0 or
// white from a property that was never set.
bool Material::HasProperty(std::string_view name) const {
  std::string key(name);
  return m_floats.contains(key) || m_colors.contains(key) || m_vectors.contains(key) || m_textures.contains(key);
}

float Material::GetFloat(std::string_view name) const {
  auto it = m_floats.find(std::string(name));
  return it == m_floats.end() ? 0.0f : it->get<float>();
}

void Material::SetFloat(std::string_view name, float value) { m_floats[std::string(name)] = value; }

Color Material::GetColor(std::string_view name) const {
  auto it = m_colors.find(std::string(name));
  // A missing colour reads as white, which leaves a colour unchanged when multiplied in, whereas
  // missing floats and vectors read as zero.
  if (it == m_colors.end()) return Color::White();
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

void Material::SetColor(std::string_view name, Color value) {
  // Stored as a four-element JSON array in r, g, b, a order. GetColor reads by index and relies on
  // this shape.
  m_colors[std::string(name)] = {value.r, value.g, value.b, value.a};
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = m_vectors.find(std::string(name));
  if (it == m_vectors.end()) return {};
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

// Adds the property or replaces its earlier value, in the x, y, z, w order that GetVector reads.
void Material::SetVector(std::string_view name, Vector4 value) {
  m_vectors[std::string(name)] = {value.x, value.y, value.z, value.w};
}

std::string Material::GetTexture(std::string_view name) const {
  auto it = m_textures.find(std::string(name));
  return it == m_textures.end() ? std::string() : it->get<std::string>();
}

void Material::SetTexture(std::string_view name, std::string path) { m_textures[std::string(name)] = std::move(path); }

}  // namespace engine
