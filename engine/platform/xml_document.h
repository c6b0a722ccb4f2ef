#pragma once
// XML documents over pugixml: parse from text, bytes or a file, elements by tag name,
// attributes in document order, attribute editing, save.
// Document type declarations are skipped and entity references other than the five
// predefined ones and character references are never expanded: "&name;" stays as written, so
// no document can fetch a resource or grow without bound.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/platform/outcome.h"
#include "engine/platform/short_text.h"

namespace engine {

struct XmlParseOptions {
  bool keepComments = false;
  // Keep text nodes made only of white space (between elements).
  bool keepWhitespace = false;
};

struct XmlAttribute {
  std::string_view name;
  std::string_view value;
};

// An element's name and attributes in document order, without its content: what a document
// and the forward scanner (xml_scanner.h) both hand out.
struct XmlElementView {
  std::string_view name;
  std::span<const XmlAttribute> attributes;
  // Views with the same nonzero layout have the same name and the same attribute names in the
  // same order, so a reader may reuse what it resolved for the names; 0 promises nothing.
  uint64_t layout = 0;

  std::optional<std::string_view> Attribute(std::string_view attributeName) const {
    for (const XmlAttribute& attribute : attributes)
      if (SameText(attribute.name, attributeName)) return attribute.value;
    return std::nullopt;
  }
};

// A handle to an element inside an XmlDocument; valid while the document lives and the
// element is not removed. A default handle is empty and every query on it returns nothing.
class XmlElement {
 public:
  XmlElement() = default;
  explicit XmlElement(pugi::xml_node node) : m_node(node) {}

  explicit operator bool() const { return m_node.type() == pugi::node_element; }
  std::string_view Name() const { return m_node.name(); }

  std::optional<std::string_view> Attribute(std::string_view name) const;
  // In document order.
  std::vector<XmlAttribute> Attributes() const;
  // The element's name and attributes, the attributes kept in `storage`.
  XmlElementView View(std::vector<XmlAttribute>& storage) const;
  // Sets the value, appending the attribute after the others when it is new.
  void SetAttribute(std::string_view name, std::string_view value);
  // False when there was no such attribute.
  bool RemoveAttribute(std::string_view name);

  // The element's own text and CDATA children, joined.
  std::string Text() const;
  // Child elements, all or only those with the tag.
  std::vector<XmlElement> Children(std::string_view tag = {}) const;
  // First child element with the tag; empty when none.
  XmlElement Child(std::string_view tag) const;
  XmlElement Parent() const;
  // Every element below this one with the tag, in document order.
  std::vector<XmlElement> Descendants(std::string_view tag) const;
  XmlElement AppendChild(std::string_view tag);

  pugi::xml_node Native() const { return m_node; }

 private:
  pugi::xml_node m_node;
};

class XmlDocument {
 public:
  // An empty document, to be built with SetRoot.
  XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  ~XmlDocument();

  // label names the source in errors: "<label>: <problem> at line L, column C (offset O)".
  // The encoding is detected (UTF-8 with or without a byte order mark, UTF-16, UTF-32).
  [[nodiscard]] static Outcome<XmlDocument> Parse(std::string_view text, const XmlParseOptions& options = {},
                                                  std::string_view label = "xml text");
  [[nodiscard]] static Outcome<XmlDocument> ParseBytes(std::span<const uint8_t> bytes,
                                                       const XmlParseOptions& options = {},
                                                       std::string_view label = "xml bytes");
  [[nodiscard]] static Outcome<XmlDocument> LoadFile(const std::filesystem::path& path,
                                                     const XmlParseOptions& options = {});

  // The document element; empty for an empty document.
  XmlElement Root() const;
  // Replaces the document's content with a single element.
  XmlElement SetRoot(std::string_view tag);
  // Every element with the tag, the root included, in document order.
  std::vector<XmlElement> ElementsByTagName(std::string_view tag) const;

  // UTF-8 text, indented by two spaces unless indent is false.
  std::string ToText(bool indent = true) const;
  // Written beside the path under a temporary name, then renamed over it.
  Status SaveFile(const std::filesystem::path& path, bool indent = true) const;

  const pugi::xml_document& Native() const { return *m_doc; }

 private:
  std::unique_ptr<pugi::xml_document> m_doc;
};

// pugixml flags for the options; shared with XmlReader.
unsigned XmlParseFlags(const XmlParseOptions& options);
// "<label>: <problem> at line L, column C (offset O)" for a failed parse of bytes.
std::string XmlParseErrorText(const pugi::xml_parse_result& result, std::span<const uint8_t> bytes,
                              std::string_view label);

}  // namespace engine
