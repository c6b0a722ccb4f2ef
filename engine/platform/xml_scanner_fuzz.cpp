// Reads arbitrary bytes with the forward scanner: whatever it reads to the end must parse as
// a document with the same elements and attribute values, and tags of one layout must share
// their names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/xml_scanner_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto scanned = engine::xml_compare::Scanned(text);
  if (!scanned) return 0;
  if (!engine::xml_compare::LayoutsKeepTheirNames(text)) {
    std::fprintf(stderr, "one layout for tags of different names on %zu bytes\n", size);
    std::abort();
  }
  auto parsed = engine::xml_compare::Parsed(text);
  if (!parsed || *parsed != *scanned) {
    std::fprintf(stderr, "scanner and document disagree on %zu bytes (document %s)\n", size,
                 parsed ? "differs" : "fails");
    std::abort();
  }
  return 0;
}
