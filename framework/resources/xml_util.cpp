/*
 * Reads XML from bundles, files and strings, either as a document tree or as a forward reader, and
 * reads attributes with defaults. For bundle text, XmlTextAsset finds the asset and logs its
 * absence, then the public loaders parse it. Among names that differ only in the case of the first
 * letter, the lower-case one gives the tree and the upper-case one the reader. The config-bundle
 * loaders sit on top and turn a parse failure into a log line and nullopt. The attribute getters
 * for elements and readers share the same two number helpers.
 */
#include "framework/resources/xml_util.h"

#include <filesystem>
#include <system_error>

#include "framework/core/game_logger.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/number_text.h"

namespace {

// Used by the tree parsers only, so code walking a tree meets no comment or white-space nodes,
// while reader users have to skip them.
constexpr engine::XmlParseOptions TREE_OPTIONS{.keepComments = false, .keepWhitespace = false};

// "cfg/items" becomes "cfg/items.bytes" and "a.txt" becomes "a.txt.bytes", while "a.xml" stays.
// The comparison is case-sensitive, so "a.XML" gets the suffix as well.
std::string FileNameFor(std::string_view fileName) {
  std::string name(fileName);
  auto endsWith = [&](std::string_view suffix) {
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the suffix.
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (!endsWith(".xml") && !endsWith(".bytes")) name += ".bytes";
  return name;
}

bool FileExists(const std::string& name) {
  std::error_code ignored;
  // The error_code overload makes an unreadable path count as absent instead of throwing. A
  // directory is not a file here either.
  return std::filesystem::is_regular_file(name, ignored);
}

// An absent attribute is a success with the default; one that is present but empty still goes to
// the number parser. The key serves only the error text.
engine::Outcome<int32_t> IntAttribute(std::optional<std::string_view> text, std::string_view key, int32_t defaultValue) {
  if (!text) return defaultValue;
  engine::Outcome<int32_t> value = ParseIntegerText<int32_t>(*text);
  if (!value) return engine::Fail("attribute " + std::string(key) + ": " + value.Error());
  return value;
}

engine::Outcome<float> FloatAttribute(std::optional<std::string_view> text, std::string_view key, float defaultValue) {
  if (!text) return defaultValue;
  engine::Outcome<float> value = ParseFloatText<float>(*text, {.xmlSpecials = true});
  if (!value) return engine::Fail("attribute " + std::string(key) + ": " + value.Error());
  return value;
}

}  // namespace

namespace {

// The text asset behind GetXmlContent; null after its log line. The document parsers read the
// asset's text in place rather than a copy: tables run to megabytes.
std::shared_ptr<engine::TextAsset> XmlTextAsset(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                std::string_view name) {
  if (!bundle) {
    GameLogger::LogError("getXMLFromAssetBundle assetBundle == null");
    return nullptr;
  }
  // Contains is asked first so that LoadAsset is not called for a missing name. A missing asset
  // and a null load result end in the same log line.
  std::shared_ptr<engine::TextAsset> text =
      bundle->Contains(name) ? bundle->LoadAsset<engine::TextAsset>(name) : nullptr;
  if (!text) GameLogger::LogError("getXMLFromAssetBundle textAsset == null");
  return text;
}

}  // namespace

std::optional<std::string> XMLUtil::GetXmlContent(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                  std::string_view name) {
  std::shared_ptr<engine::TextAsset> text = XmlTextAsset(bundle, name);
  if (!text) return std::nullopt;
  // A copy, so the caller's text does not depend on the asset staying loaded.
  return std::string(text->text());
}

engine::Outcome<XMLUtil::Document> XMLUtil::getXMLFromAssetBundle(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                                  std::string_view name) {
  std::shared_ptr<engine::TextAsset> text = XmlTextAsset(bundle, name);
  // Document() is an empty optional, not an empty document. Callers have two things to check: the
  // Outcome for malformed text, then the optional for text that was missing or empty.
  if (!text || text->text().empty()) return Document();
  engine::Outcome<engine::XmlDocument> doc = engine::XmlDocument::Parse(text->text(), TREE_OPTIONS, name);
  if (!doc) return engine::Fail(doc.Error());
  return Document(std::move(doc).Value());
}

engine::Outcome<XMLUtil::Reader> XMLUtil::GetXMLFromAssetBundle(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                                std::string_view name) {
  std::optional<std::string> content = GetXmlContent(bundle, name);
  if (!content || content->empty()) return Reader();
  engine::Outcome<engine::XmlReader> reader =
      engine::XmlReader::FromText(*content, engine::XmlReader::READER_DEFAULTS, name);
  if (!reader) return engine::Fail(reader.Error());
  return Reader(std::move(reader).Value());
}

XMLUtil::Document XMLUtil::GetEssentialXmlCfg(std::string_view path) {
  // Missing text is logged once, by the lookup; the parse step then returns nullopt without a
  // second line.
  return ParseEssentialXmlCfg(GetEssentialXmlText(path), path);
}

std::shared_ptr<engine::TextAsset> XMLUtil::GetEssentialXmlText(std::string_view path) {
  // The bundle is read from BundleMgr on each call, so a replaced bundle takes effect at the next
  // lookup.
  return XmlTextAsset(BundleMgr::instance().m_normalCfgBundle, path);
}

XMLUtil::Document XMLUtil::ParseEssentialXmlCfg(const std::shared_ptr<engine::TextAsset>& text, std::string_view path) {
  if (!text || text->text().empty()) return std::nullopt;
  engine::Outcome<engine::XmlDocument> doc = engine::XmlDocument::Parse(text->text(), TREE_OPTIONS, path);
  // The failure ends here: the caller sees the same nullopt as for missing text, and only the log
  // tells them apart.
  if (!doc) {
    GameLogger::LogError("get xml cfg error, exp:  " + doc.Error() + " path: " + std::string(path));
    return std::nullopt;
  }
  return std::move(doc).Value();
}

XMLUtil::Reader XMLUtil::GetXmlCfgByReader(std::string_view path) {
  // The engine reader parses the whole text up front, so a malformed table is reported here
  // rather than part-way through the caller's reading.
  engine::Outcome<Reader> reader = GetXMLFromAssetBundle(BundleMgr::instance().m_normalCfgBundle, path);
  if (!reader) {
    GameLogger::LogError("get xml cfg error, exp:  " + reader.Error() + " path: " + std::string(path));
    return std::nullopt;
  }
  // May still be nullopt, since missing or empty text is a successful Outcome with no reader in
  // it.
  return std::move(reader).Value();
}

engine::Outcome<engine::XmlDocument> XMLUtil::getXMLFromString(std::string_view content) {
  // There is no absent case for a string, so the result is a plain document. Empty content goes to
  // the parser and is not turned into nullopt as it is for a text asset.
  return engine::XmlDocument::Parse(content, TREE_OPTIONS);
}

engine::Outcome<engine::XmlReader> XMLUtil::GetXMLFromString(std::string_view content) {
  return engine::XmlReader::FromText(content);
}

engine::Outcome<XMLUtil::Document> XMLUtil::getXMLFromFile(std::string_view fileName) {
  std::string name = FileNameFor(fileName);
  // Checking first keeps a missing file, which gives nullopt, apart from one that cannot be
  // parsed, which is a failure. An empty file gets no special treatment and reaches the parser.
  if (!FileExists(name)) {
    GameLogger::LogWarning("getXMLFromFile error, file not exist. Path: " + name);
    return Document();
  }
  engine::Outcome<engine::XmlDocument> doc = engine::XmlDocument::LoadFile(name, TREE_OPTIONS);
  if (!doc) return engine::Fail(doc.Error());
  return Document(std::move(doc).Value());
}

engine::Outcome<XMLUtil::Reader> XMLUtil::GetXMLFromFile(std::string_view fileName) {
  std::string name = FileNameFor(fileName);
  if (!FileExists(name)) {
    // Same text as the tree form's warning, so only the log level shows which form was called.
    GameLogger::LogError("getXMLFromFile error, file not exist. Path: " + name);
    return Reader();
  }
  engine::Outcome<engine::XmlReader> reader = engine::XmlReader::FromFile(name);
  if (!reader) return engine::Fail(reader.Error());
  return Reader(std::move(reader).Value());
}

engine::Outcome<int32_t> XMLUtil::tryGetInt32(const engine::XmlElement& element, std::string_view key,
                                              int32_t defaultValue) {
  return IntAttribute(element.Attribute(key), key, defaultValue);
}

engine::Outcome<float> XMLUtil::tryGetFloat(const engine::XmlElement& element, std::string_view key, float defaultValue) {
  return FloatAttribute(element.Attribute(key), key, defaultValue);
}

std::string XMLUtil::tryGetString(const engine::XmlElement& element, std::string_view key,
                                  std::string_view defaultValue) {
  // The default applies to an absent attribute only; one that is present but empty gives "". The
  // copy frees the result from the element's storage.
  return std::string(element.Attribute(key).value_or(defaultValue));
}

engine::Outcome<int32_t> XMLUtil::tryGetInt32(const engine::XmlReader& reader, std::string_view key,
                                              int32_t defaultValue) {
  return IntAttribute(reader.Attribute(key), key, defaultValue);
}

engine::Outcome<float> XMLUtil::tryGetFloat(const engine::XmlReader& reader, std::string_view key, float defaultValue) {
  return FloatAttribute(reader.Attribute(key), key, defaultValue);
}

std::string XMLUtil::tryGetString(const engine::XmlReader& reader, std::string_view key, std::string_view defaultValue) {
  return std::string(reader.Attribute(key).value_or(defaultValue));
}

bool XMLUtil::filterElement(const engine::XmlReader& reader) {
  // The kind is tested as well as the name, so a node of another kind is skipped even if it is
  // called "item".
  return !(reader.Kind() == engine::XmlNodeKind::Element && reader.Name() == "item");
}

void XMLUtil::SetXmlAttribute(engine::XmlElement& element, std::string_view attribute, std::string_view value,
                              bool ignoreNullAndEmpty) {
  // An empty value with the flag set removes the attribute, and with the flag clear is stored as
  // attribute="". The removal result is dropped, as it makes no difference here whether the
  // attribute existed.
  if (ignoreNullAndEmpty && value.empty()) {
    (void)element.RemoveAttribute(attribute);
    return;
  }
  element.SetAttribute(attribute, value);
}

void XMLUtil::WriteXmlAttributes(engine::XmlDocument& /*doc*/, engine::XmlElement& node, std::string_view attributes,
                                 std::string_view value) {
  // Unlike SetXmlAttribute with its flag set, this stores an empty value as it is.
  node.SetAttribute(attributes, value);
}
