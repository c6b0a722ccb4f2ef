#pragma once
// XML text assets of the config bundle and of files, as document trees or forward readers,
// and attribute reads with defaults. Document type declarations are skipped and entities
// other than the predefined five are never expanded or fetched (engine/platform/xml_document.h).
//
// Absent inputs (no bundle, no text asset, no file) are logged here and give nullopt; a
// malformed document is a failure that reaches the caller, except from the two config-bundle
// loaders, which log it and give nullopt. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset_bundle.h"
#include "engine/platform/outcome.h"
#include "engine/platform/xml_document.h"
#include "engine/platform/xml_reader.h"

class XMLUtil {
 public:
  using Document = std::optional<engine::XmlDocument>;
  using Reader = std::optional<engine::XmlReader>;

  // The text asset `path` of BundleMgr's normal config bundle.
  static Document GetEssentialXmlCfg(std::string_view path);
  // GetEssentialXmlCfg in two steps, for loaders that scan the text themselves first: the text
  // asset (null after the same bundle-level log line), then its parse (nullopt when the text is
  // null or empty, or malformed after the same log line).
  static std::shared_ptr<engine::TextAsset> GetEssentialXmlText(std::string_view path);
  static Document ParseEssentialXmlCfg(const std::shared_ptr<engine::TextAsset>& text, std::string_view path);
  static Reader GetXmlCfgByReader(std::string_view path);

  // nullopt when the text is missing (logged by GetXmlContent) or empty.
  [[nodiscard]] static engine::Outcome<Document> getXMLFromAssetBundle(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                                       std::string_view name);
  [[nodiscard]] static engine::Outcome<Reader> GetXMLFromAssetBundle(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                                     std::string_view name);
  // The text of a text asset; nullopt (logged) when the bundle is null or has no such asset.
  static std::optional<std::string> GetXmlContent(const std::shared_ptr<engine::AssetBundle>& bundle,
                                                  std::string_view name);

  // Comments and insignificant white space dropped.
  [[nodiscard]] static engine::Outcome<engine::XmlDocument> getXMLFromString(std::string_view content);
  // Default reader settings: comments and white space are delivered (skip them with filterElement).
  [[nodiscard]] static engine::Outcome<engine::XmlReader> GetXMLFromString(std::string_view content);
  // ".bytes" is appended unless the name ends with ".xml" or ".bytes"; nullopt when there is
  // no such file (a warning from the tree form, an error from the reader form).
  [[nodiscard]] static engine::Outcome<Document> getXMLFromFile(std::string_view fileName);
  [[nodiscard]] static engine::Outcome<Reader> GetXMLFromFile(std::string_view fileName);

  // The attribute in XML number form, or defaultValue when absent; a malformed or
  // out-of-range value is a failure naming the attribute.
  [[nodiscard]] static engine::Outcome<int32_t> tryGetInt32(const engine::XmlElement& element, std::string_view key,
                                                            int32_t defaultValue);
  [[nodiscard]] static engine::Outcome<float> tryGetFloat(const engine::XmlElement& element, std::string_view key,
                                                          float defaultValue);
  static std::string tryGetString(const engine::XmlElement& element, std::string_view key, std::string_view defaultValue);
  // The same on the reader's current element.
  [[nodiscard]] static engine::Outcome<int32_t> tryGetInt32(const engine::XmlReader& reader, std::string_view key,
                                                            int32_t defaultValue);
  [[nodiscard]] static engine::Outcome<float> tryGetFloat(const engine::XmlReader& reader, std::string_view key,
                                                          float defaultValue);
  static std::string tryGetString(const engine::XmlReader& reader, std::string_view key, std::string_view defaultValue);

  // True (skip this node) unless the reader is on an element named "item".
  static bool filterElement(const engine::XmlReader& reader);

  // With ignoreNullAndEmpty and an empty value the attribute is removed instead.
  static void SetXmlAttribute(engine::XmlElement& element, std::string_view attribute, std::string_view value,
                              bool ignoreNullAndEmpty);
  // Sets (creating when new, appended after the others) the attribute named `attributes`.
  static void WriteXmlAttributes(engine::XmlDocument& doc, engine::XmlElement& node, std::string_view attributes,
                                 std::string_view value);
};
