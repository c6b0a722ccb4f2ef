#pragma once
// A fast forward read over the start tags of a plain UTF-8 XML document, for large
// machine-written files such as config tables: each element's name, depth and attributes,
// with no tree built. Attribute values are decoded as XmlDocument decodes them.
//
// It covers a subset of XML and checks the document's form as it goes. Anything outside the
// subset (another encoding, a DOCTYPE, processing instructions after the declaration, text
// outside the root, an odd character reference) and anything malformed makes it stop and
// decline; the caller then parses the text with XmlDocument, which gives the verdict and the
// error text. What it reads to the end, XmlDocument reads the same way.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/xml_document.h"

namespace engine {

class XmlScanner {
 public:
  // The text must outlive the scanner.
  explicit XmlScanner(std::string_view text);

  // Moves to the next start tag; false at the end of the document or when the read declines.
  bool Next();

  // The current element; its attribute views hold until the next call of Next.
  XmlElementView Element() const { return {m_name, m_attributes, m_layout}; }
  // 0 for the root element.
  size_t Depth() const { return m_depth; }

  // After Next returned false: the whole document was read and is well formed.
  bool Completed() const { return m_state == State::Completed; }
  // Why the read stopped early, with the byte offset; empty unless it declined.
  const std::string& DeclineReason() const { return m_declineReason; }

 private:
  enum class State { Reading, Completed, Declined };

  bool Decline(std::string_view why);
  bool ReadDeclaration();
  bool ReadStartTag();
  bool ReadEndTag();
  // Attributes up to the tag's end; `closer` is the character that ends an empty tag ('/', or
  // '?' in the declaration). Sets `empty` for a tag that ends with it, and `sameLeads` when
  // every attribute came through the lead of its position.
  bool ReadAttributes(char closer, bool& empty, bool& sameLeads);
  bool DecodeAttributeValue(char quote);
  bool ReadReference(const char*& from);
  bool SkipPast(std::string_view terminator, std::string_view what);
  bool CheckUniqueNames();

  const char* m_begin;
  const char* m_pos;
  const char* m_end;
  State m_state = State::Reading;
  std::string m_declineReason;
  bool m_rootSeen = false;
  std::vector<std::string_view> m_open;

  // Each attribute of the tags read so far, by position: the text from the end of what comes
  // before it (the element name or the previous value) through the value's opening quote,
  // say ` id="`, and where the name lies in it. Machine-written files repeat the same
  // attributes tag after tag, so matching these bytes skips the scan of names and separators.
  struct AttributeLead {
    std::string_view bytes;
    size_t nameOffset;
    size_t nameSize;
  };
  std::vector<AttributeLead> m_leads;
  // The same for the start of a tag: '<', the element name and the byte after it.
  std::string_view m_tagLead;
  // How many of the first leads the last checked tag found distinct.
  size_t m_distinctLeads = 0;

  std::string_view m_name;
  // Unique in the process, and kept while tags repeat the last one's name and attribute leads.
  uint64_t m_layout = 0;
  size_t m_depth = 0;
  std::vector<XmlAttribute> m_attributes;
  // Decoded values live in one buffer; their views are set once the tag is read, since the
  // buffer may move while it grows.
  std::string m_scratch;
  std::vector<std::pair<size_t, std::pair<size_t, size_t>>> m_decodedValues;
};

}  // namespace engine
