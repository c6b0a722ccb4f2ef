#pragma once
// Loaded assets. Each kind is decoded from the bytes of a bundle entry or a built-in resource
// file; the kind comes from the file extension (AssetKindOf).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/object_template.h"
#include "engine/math/vector.h"
#include "engine/platform/outcome.h"

namespace engine {

enum class AssetKind {
  Template,      // .prefab: an object template (JSON)
  AudioClip,     // .wav, .ogg
  SpriteAtlas,   // .spriteatlas (JSON)
  Material,      // .mat (JSON)
  AnimationClip, // .anim: a tween clip (JSON)
  DataObject,    // .asset: a serialized data object (JSON)
  Texture2D,     // .png, .jpg
  Font,          // .ttf, .tff, .otf, .ttc
  TextAsset,     // everything else: bytes and text
};

AssetKind AssetKindOf(std::string_view path);
std::string_view AssetKindName(AssetKind kind);

class Asset : public Object {
 public:
  AssetKind Kind() const { return m_kind; }
  // The path it was loaded from ("Assets/AssetsPackage/GUI/LoadPanel.prefab").
  const std::string& AssetPath() const { return m_path; }

 protected:
  Asset(AssetKind kind, std::string path);

 private:
  AssetKind m_kind;
  std::string m_path;
};

class TextAsset : public Asset {
 public:
  TextAsset(std::string path, std::vector<uint8_t> bytes);
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  // The bytes as UTF-8 text, a leading byte-order mark removed.
  std::string_view text() const;

 private:
  std::vector<uint8_t> m_bytes;
};

// Clips and data objects: the document is kept parsed for the systems that read each kind.
class JsonAsset : public Asset {
 public:
  JsonAsset(AssetKind kind, std::string path, nlohmann::json document);
  const nlohmann::json& Document() const { return m_document; }

 private:
  nlohmann::json m_document;
};

// An object template (".prefab"), checked when loaded; Instantiate(asset.Template(), parent)
// makes a copy.
class TemplateAsset : public Asset {
 public:
  TemplateAsset(std::string path, ObjectTemplate objectTemplate);
  const ObjectTemplate& Template() const { return m_template; }

 private:
  ObjectTemplate m_template;
};

enum class TextureFormat { RGBA32, RGB24 };

// A rectangle of whole pixels.
struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const RectInt&) const = default;
};

// RGBA8 pixels, row 0 at the top. A texture made at run time keeps four bytes a pixel in
// either format; RGB24 keeps alpha at 255. Main thread only.
class Texture2D : public Asset {
 public:
  Texture2D(std::string path, int width, int height, std::vector<uint8_t> rgba);
  // A run-time texture, cleared to transparent black (RGBA32) or opaque black (RGB24).
  // Throws std::invalid_argument unless both sides are positive and below 16384.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
  [[nodiscard]] static Outcome<std::shared_ptr<Texture2D>> DecodeImage(std::string path, const std::vector<uint8_t>& bytes);

  int width() const { return m_width; }
  int height() const { return m_height; }
  TextureFormat format() const { return m_format; }
  // Run-time textures keep only their base level; the flag is what the caller asked for.
  bool mipChain() const { return m_mipChain; }
  const std::vector<uint8_t>& Pixels() const { return m_rgba; }
  // For writers that fill many pixels at once (render targets, glyph atlases); call Apply after.
  std::vector<uint8_t>& MutablePixels() { return m_rgba; }
  // Clamped to the edges.
  Color GetPixel(int x, int y) const;
  // False (and nothing written) outside the texture. RGB24 ignores the alpha.
  bool SetPixel(int x, int y, Color color);
  // Row-major from the top-left of the block; a block not wholly inside fails naming it.
  [[nodiscard]] Outcome<std::vector<Color>> GetPixels(RectInt block) const;
  // Copies `source` (a block of an RGBA8 image `sourceWidth` x `sourceHeight`, row 0 at the
  // top) to (destX, destY). A source block outside the image or a destination outside this
  // texture fails naming the rectangle, with nothing copied.
  [[nodiscard]] Status ReadPixels(const uint8_t* sourceRgba, int sourceWidth, int sourceHeight, RectInt source,
                                  int destX, int destY);
  // Marks the pixel writes done; renderers and caches compare the count to see changes.
  void Apply() { ++m_applyCount; }
  uint64_t ApplyCount() const { return m_applyCount; }

 private:
  int m_width, m_height;
  TextureFormat m_format = TextureFormat::RGBA32;
  bool m_mipChain = false;
  uint64_t m_applyCount = 0;
  std::vector<uint8_t> m_rgba;
};

// Interleaved float samples in [-1, 1].
class AudioClip : public Asset {
 public:
  AudioClip(std::string path, int channels, int frequency, std::vector<float> samples);
  // WAV (PCM 8/16/24/32-bit or 32-bit float) or Ogg Vorbis, by the leading bytes.
  [[nodiscard]] static Outcome<std::shared_ptr<AudioClip>> Decode(std::string path, const std::vector<uint8_t>& bytes);

  int channels() const { return m_channels; }
  int frequency() const { return m_frequency; }
  size_t samples() const { return m_channels ? m_samples.size() / static_cast<size_t>(m_channels) : 0; }
  float length() const { return m_frequency ? static_cast<float>(samples()) / static_cast<float>(m_frequency) : 0; }
  const std::vector<float>& Data() const { return m_samples; }

 private:
  int m_channels, m_frequency;
  std::vector<float> m_samples;
};

// A TrueType/OpenType font file, kept whole for the text renderer.
class Font : public Asset {
 public:
  Font(std::string path, std::vector<uint8_t> bytes);
  [[nodiscard]] static Outcome<std::shared_ptr<Font>> Decode(std::string path, std::vector<uint8_t> bytes);
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

struct SpriteInfo {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;  // pixels in the atlas texture, y from the top
  Vector2 pivot{0.5f, 0.5f};                  // 0..1 of the sprite rect
  Vector4 border{};                           // left, bottom, right, top in pixels (sliced sprites)
};

// A texture (by asset path in the same bundle) cut into named sprites.
class SpriteAtlas : public Asset {
 public:
  [[nodiscard]] static Outcome<std::shared_ptr<SpriteAtlas>> Parse(std::string path, const nlohmann::json& document);
  const std::string& TexturePath() const { return m_texturePath; }
  const std::vector<SpriteInfo>& Sprites() const { return m_sprites; }
  const SpriteInfo* Find(std::string_view name) const;

 private:
  explicit SpriteAtlas(std::string path) : Asset(AssetKind::SpriteAtlas, std::move(path)) {}
  std::string m_texturePath;
  std::vector<SpriteInfo> m_sprites;
};

// A shader name with named float, vector, colour and texture properties; the renderer reads them.
class Material : public Asset {
 public:
  [[nodiscard]] static Outcome<std::shared_ptr<Material>> Parse(std::string path, const nlohmann::json& document);
  explicit Material(std::string path, std::string shader = "UI/Default");
  // An independent copy (same path, shader, queue and properties): a renderer's own instance.
  std::shared_ptr<Material> Clone() const;

  const std::string& Shader() const { return m_shader; }
  int renderQueue() const { return m_renderQueue; }
  void SetRenderQueue(int queue) { m_renderQueue = queue; }
  bool HasProperty(std::string_view name) const;
  float GetFloat(std::string_view name) const;  // 0 when absent
  void SetFloat(std::string_view name, float value);
  Color GetColor(std::string_view name) const;  // white when absent
  Vector4 GetVector(std::string_view name) const;  // zero when absent
  void SetVector(std::string_view name, Vector4 value);
  void SetColor(std::string_view name, Color value);
  // Asset path of a texture property, empty when absent.
  std::string GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::string path);

 private:
  std::string m_shader;
  int m_renderQueue = 3000;
  nlohmann::json m_floats = nlohmann::json::object();
  nlohmann::json m_colors = nlohmann::json::object();
  nlohmann::json m_vectors = nlohmann::json::object();
  nlohmann::json m_textures = nlohmann::json::object();
};

// Decodes bytes into the asset kind its path names; the reason on failure names the path.
[[nodiscard]] Outcome<std::shared_ptr<Asset>> DecodeAsset(const std::string& path, std::vector<uint8_t> bytes);

// Makes a typed data object from a ".asset" document whose "type" names it; fails naming the
// path when the document does not fit the type.
using DataObjectDecoder = std::function<Outcome<std::shared_ptr<Asset>>(const std::string& path, const nlohmann::json& document)>;
// The layer that owns a data-object type registers it at start; a later registration of the
// same type replaces the decoder. Documents without a registered "type" stay JsonAssets.
void RegisterDataObjectType(std::string type, DataObjectDecoder decoder);

}  // namespace engine
