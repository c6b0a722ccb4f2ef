// Parses arbitrary bytes as XML, walks every node and writes the tree back out.
#include <cstddef>
#include <cstdint>

#include "engine/platform/xml_document.h"
#include "engine/platform/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto document = engine::XmlDocument::ParseBytes(bytes)) {
    for (engine::XmlElement element : document->ElementsByTagName("item")) (void)element.Attributes();
    (void)document->ToText();
  }
  if (auto reader = engine::XmlReader::FromBytes(bytes)) {
    while (reader->Read()) {
      (void)reader->Depth();
      (void)reader->Attributes();
    }
  }
  return 0;
}
