#pragma once
// A forward reader over the nodes of an XML document, one node per Read, in document order:
// an element, then its content, then its end (elements without content have no end node).
// The text is parsed whole when the reader is made, so a malformed document fails there.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/platform/xml_document.h"

namespace engine {

enum class XmlNodeKind { None, Element, EndElement, Text, CData, Whitespace, Comment, ProcessingInstruction, Declaration };

class XmlReader {
 public:
  // Comments and white-space text are delivered unless the options drop them.
  static constexpr XmlParseOptions READER_DEFAULTS{.keepComments = true, .keepWhitespace = true};

  [[nodiscard]] static Outcome<XmlReader> FromText(std::string_view text, const XmlParseOptions& options = READER_DEFAULTS,
                                                   std::string_view label = "xml text");
  [[nodiscard]] static Outcome<XmlReader> FromBytes(std::span<const uint8_t> bytes,
                                                    const XmlParseOptions& options = READER_DEFAULTS,
                                                    std::string_view label = "xml bytes");
  [[nodiscard]] static Outcome<XmlReader> FromFile(const std::filesystem::path& path,
                                                   const XmlParseOptions& options = READER_DEFAULTS);

  // Moves to the next node; false at the end of the document.
  bool Read();
  // Reads on until an element or end of element; false at the end.
  bool MoveToContent();

  XmlNodeKind Kind() const;
  // Element or end-element tag, processing-instruction target; empty otherwise.
  std::string_view Name() const;
  // Text, CDATA, comment or processing-instruction content; empty otherwise.
  std::string_view Value() const;
  // 0 for the root element and its siblings.
  int Depth() const;
  // An element with no content, which has no EndElement node.
  bool IsEmptyElement() const;
  std::optional<std::string_view> Attribute(std::string_view name) const;
  std::vector<XmlAttribute> Attributes() const;
  // The current element as a tree handle; empty on other nodes.
  XmlElement Element() const;

 private:
  explicit XmlReader(XmlDocument document) : m_document(std::move(document)) {}

  XmlDocument m_document;
  pugi::xml_node m_node;
  bool m_started = false;
  bool m_atEnd = false;  // on the end of m_node rather than its start
};

}  // namespace engine
