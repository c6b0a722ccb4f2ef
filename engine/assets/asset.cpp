/*
 * Turns the raw bytes of a file into a typed asset, choosing the decoder from the path's suffix
 * alone. Text, images, audio and fonts are built straight from the bytes; the other kinds are
 * parsed as JSON first and then handed to their own parser or kept as a parsed document. Data
 * objects also consult a process-wide registry of decoders keyed by the document's "type", so a
 * type has to be registered before its documents are decoded to get its typed form. Failures come
 * back as an Outcome carrying the reason.
 */
#include "engine/assets/asset.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>

#include "engine/platform/json_text.h"

namespace engine {
namespace {

// The size check comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct KindSuffix {
  std::string_view suffix;
  AssetKind kind;
};

// Case-sensitive, first match wins; unknown extensions are text assets (bytes).
constexpr std::array<KindSuffix, 13> KIND_SUFFIXES = {{
    {".prefab", AssetKind::Template},
    {".ogg", AssetKind::AudioClip},
    {".wav", AssetKind::AudioClip},
    {".spriteatlas", AssetKind::SpriteAtlas},
    {".mat", AssetKind::Material},
    {".anim", AssetKind::AnimationClip},
    {".asset", AssetKind::DataObject},
    {".png", AssetKind::Texture2D},
    {".jpg", AssetKind::Texture2D},
    {".ttf", AssetKind::Font},
    {".tff", AssetKind::Font},
    {".otf", AssetKind::Font},
    {".ttc", AssetKind::Font},
}};

}  // namespace

// Compares the end of the whole path, so "GUI/icon.png" is a texture while "GUI/icon.PNG" and
// "data.json" match no suffix and become text assets.
AssetKind AssetKindOf(std::string_view path) {
  for (const auto& entry : KIND_SUFFIXES)
    if (EndsWith(path, entry.suffix)) return entry.kind;
  return AssetKind::TextAsset;
}

std::string_view AssetKindName(AssetKind kind) {
  // There is no default case, so a compiler can warn when a new kind lacks a name; the return
  // after the switch covers values outside the enum.
  switch (kind) {
    case AssetKind::Template: return "template";
    case AssetKind::AudioClip: return "audio clip";
    case AssetKind::SpriteAtlas: return "sprite atlas";
    case AssetKind::Material: return "material";
    case AssetKind::AnimationClip: return "animation clip";
    case AssetKind::DataObject: return "data object";
    case AssetKind::Texture2D: return "texture";
    case AssetKind::Font: return "font";
    case AssetKind::TextAsset: return "text asset";
  }
  return "unknown";
}

// The object's name is the part after the last slash: "GUI/Load.prefab" gives "Load.prefab".
// Without a slash, npos + 1 wraps to 0 and the whole path is the name. The base is initialized
// before the path is moved into its member, so the path is still intact when it is read here.
Asset::Asset(AssetKind kind, std::string path) : Object(path.substr(path.find_last_of('/') + 1)), m_kind(kind), m_path(std::move(path)) {}

TextAsset::TextAsset(std::string path, std::vector<uint8_t> bytes)
    : Asset(AssetKind::TextAsset, std::move(path)), m_bytes(std::move(bytes)) {}

// The view points into the asset's own bytes and is valid only while the asset lives. Only the
// view skips the byte-order mark; bytes() still includes it.
std::string_view TextAsset::text() const {
  std::string_view view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size());
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  return view;
}

JsonAsset::JsonAsset(AssetKind kind, std::string path, nlohmann::json document)
    : Asset(kind, std::move(path)), m_document(std::move(document)) {}

TemplateAsset::TemplateAsset(std::string path, ObjectTemplate objectTemplate)
    : Asset(AssetKind::Template, std::move(path)), m_template(std::move(objectTemplate)) {}

Font::Font(std::string path, std::vector<uint8_t> bytes) : Asset(AssetKind::Font, std::move(path)), m_bytes(std::move(bytes)) {}

// Checks only the four-byte signature, so a font with damaged tables still passes. Input shorter
// than four bytes, including empty input, fails.
Outcome<std::shared_ptr<Font>> Font::Decode(std::string path, std::vector<uint8_t> bytes) {
  // TrueType 1.0, "true", OpenType CFF and collections.
  static constexpr std::array<std::array<uint8_t, 4>, 4> SIGNATURES = {{
      {0x00, 0x01, 0x00, 0x00}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}}};
  bool known = false;
  for (const auto& sig : SIGNATURES)
    known = known || (bytes.size() >= 4 && std::equal(sig.begin(), sig.end(), bytes.begin()));
  if (!known) return Fail(path + ": not a TrueType or OpenType font");
  return std::make_shared<Font>(std::move(path), std::move(bytes));
}

namespace {

struct DataObjectTypes {
  std::mutex lock;  // bundles may decode on a loading thread
  std::map<std::string, DataObjectDecoder, std::less<>> decoders;
};

// Created on first use, so types can be registered from static initializers in any order, and
// never destroyed, so lookups keep working during shutdown.
DataObjectTypes& DataObjects() {
  static auto* types = new DataObjectTypes();
  return *types;
}

// Returns a copy of the decoder, so the lock is released before the caller runs it and a decoder
// may itself register types or decode assets. The result is empty when the document is not an
// object, has no string "type", or names an unregistered one.
DataObjectDecoder DecoderFor(const nlohmann::json& document) {
  if (!document.is_object()) return {};
  auto type = document.find("type");
  if (type == document.end() || !type->is_string()) return {};
  DataObjectTypes& types = DataObjects();
  std::lock_guard guard(types.lock);
  auto it = types.decoders.find(type->get_ref<const std::string&>());
  return it == types.decoders.end() ? DataObjectDecoder{} : it->second;
}

}  // namespace

void RegisterDataObjectType(std::string type, DataObjectDecoder decoder) {
  DataObjectTypes& types = DataObjects();
  std::lock_guard guard(types.lock);
  types.decoders[std::move(type)] = std::move(decoder);
}

Outcome<std::shared_ptr<Asset>> DecodeAsset(const std::string& path, std::vector<uint8_t> bytes) {
  AssetKind kind = AssetKindOf(path);
  // Rewraps an Outcome of a concrete asset pointer as an Outcome of the base pointer, passing an
  // error through unchanged.
  auto upcast = [](auto outcome) -> Outcome<std::shared_ptr<Asset>> {
    if (!outcome) return Fail(outcome.Error());
    return std::shared_ptr<Asset>(std::move(outcome).Value());
  };
  switch (kind) {
    case AssetKind::TextAsset: return std::shared_ptr<Asset>(std::make_shared<TextAsset>(path, std::move(bytes)));
    case AssetKind::Texture2D: return upcast(Texture2D::DecodeImage(path, bytes));
    case AssetKind::AudioClip: return upcast(AudioClip::Decode(path, bytes));
    case AssetKind::Font: return upcast(Font::Decode(path, std::move(bytes)));
    // The JSON kinds leave the switch with the bytes not yet moved, which matters because the text
    // view below points into them.
    case AssetKind::Template:
    case AssetKind::SpriteAtlas:
    case AssetKind::Material:
    case AssetKind::AnimationClip:
    case AssetKind::DataObject: break;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto parsed = ParseJson(text, {}, path);
  if (!parsed) return Fail(parsed.Error());
  if (kind == AssetKind::SpriteAtlas) return upcast(SpriteAtlas::Parse(path, *parsed));
  if (kind == AssetKind::Material) return upcast(Material::Parse(path, *parsed));
  if (kind == AssetKind::Template) {
    auto parsedTemplate = ObjectTemplate::Parse(*parsed);
    // The template parser is not given the path, so it is added to the message here.
    if (!parsedTemplate) return Fail(path + ": " + parsedTemplate.Error());
    return std::shared_ptr<Asset>(std::make_shared<TemplateAsset>(path, std::move(parsedTemplate).Value()));
  }
  if (kind == AssetKind::DataObject) {
    // An empty decoder tests false, and the document then falls through to the generic JSON asset.
    if (DataObjectDecoder decode = DecoderFor(*parsed)) return decode(path, *parsed);
  }
  // Animation clips end here, as do data objects without a decoder. The document can be moved
  // because nothing reads it afterwards.
  return std::shared_ptr<Asset>(std::make_shared<JsonAsset>(kind, path, std::move(parsed).Value()));
}

}  // namespace engine
