/*
 * Walks an already parsed XML tree as a forward sequence of nodes. The factories parse the whole
 * input first, so malformed XML fails there and not halfway through reading. Read moves one shared
 * cursor, a node plus a flag telling an element's end from its start, and the other queries answer
 * from that position. Until the first Read, and again after the last, the cursor is on no node.
 */
#include "engine/platform/xml_reader.h"

namespace engine {

Outcome<XmlReader> XmlReader::FromBytes(std::span<const uint8_t> bytes, const XmlParseOptions& options,
                                        std::string_view label) {
  auto document = XmlDocument::ParseBytes(bytes, options, label);
  if (!document) return Fail(document.Error());
  return XmlReader(std::move(*document));
}

Outcome<XmlReader> XmlReader::FromText(std::string_view text, const XmlParseOptions& options, std::string_view label) {
  return FromBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options, label);
}

Outcome<XmlReader> XmlReader::FromFile(const std::filesystem::path& path, const XmlParseOptions& options) {
  auto document = XmlDocument::LoadFile(path, options);
  if (!document) return Fail(document.Error());
  return XmlReader(std::move(*document));
}

bool XmlReader::Read() {
  if (!m_started) {
    m_started = true;
    m_node = m_document.Native().first_child();
    return bool(m_node);
  }
  if (!m_node) return false;
  // Children come before siblings, and the end flag stops a finished element from being entered
  // again. <a><b/>x</a> gives Element a, Element b, Text x, EndElement a; the childless b gets no
  // EndElement.
  if (!m_atEnd && m_node.first_child()) {
    m_node = m_node.first_child();
    return true;
  }
  if (pugi::xml_node next = m_node.next_sibling()) {
    m_node = next;
    m_atEnd = false;
    return true;
  }
  pugi::xml_node parent = m_node.parent();
  // The parent of a top-level node is the document, not an element, so the walk ends here. The
  // cleared node makes later calls return false.
  if (parent.type() != pugi::node_element) {
    m_node = pugi::xml_node();
    return false;
  }
  m_node = parent;
  m_atEnd = true;
  return true;
}

// Tests the current node before advancing, so a reader already on an element stays there. Text and
// CDATA are passed over.
bool XmlReader::MoveToContent() {
  do {
    XmlNodeKind kind = Kind();
    if (kind == XmlNodeKind::Element || kind == XmlNodeKind::EndElement) return true;
  } while (Read());
  return false;
}

XmlNodeKind XmlReader::Kind() const {
  switch (m_node.type()) {
    case pugi::node_element: return m_atEnd ? XmlNodeKind::EndElement : XmlNodeKind::Element;
    case pugi::node_pcdata: {
      std::string_view text = m_node.value();
      bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
      return blank ? XmlNodeKind::Whitespace : XmlNodeKind::Text;
    }
    case pugi::node_cdata: return XmlNodeKind::CData;
    case pugi::node_comment: return XmlNodeKind::Comment;
    case pugi::node_pi: return XmlNodeKind::ProcessingInstruction;
    case pugi::node_declaration: return XmlNodeKind::Declaration;
    default: return XmlNodeKind::None;
  }
}

std::string_view XmlReader::Name() const { return m_node.name(); }

std::string_view XmlReader::Value() const { return m_node.value(); }

// Counts enclosing elements by climbing on each call: 0 for the root at both its start and end, 1
// for its direct children.
int XmlReader::Depth() const {
  int depth = 0;
  for (pugi::xml_node up = m_node.parent(); up && up.type() == pugi::node_element; up = up.parent()) ++depth;
  return depth;
}

bool XmlReader::IsEmptyElement() const { return Kind() == XmlNodeKind::Element && !m_node.first_child(); }

std::optional<std::string_view> XmlReader::Attribute(std::string_view name) const {
  return Kind() == XmlNodeKind::Element ? XmlElement(m_node).Attribute(name) : std::nullopt;
}

std::vector<XmlAttribute> XmlReader::Attributes() const {
  return Kind() == XmlNodeKind::Element ? XmlElement(m_node).Attributes() : std::vector<XmlAttribute>{};
}

XmlElement XmlReader::Element() const { return Kind() == XmlNodeKind::Element ? XmlElement(m_node) : XmlElement(); }

}  // namespace engine
