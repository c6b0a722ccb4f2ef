// Localised entries come from translators: any entry, key and separators must give a result or
// no match, and any entry text must format or report, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/format.h"
#include "framework/i18n/separated_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is "entry\0key\0sp1\0sp2"; missing fields are empty.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view fields[4];
  for (std::string_view& field : fields) {
    size_t end = input.find('\0');
    field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  (void)i18ntext::SeparatedPiece(fields[0], fields[1], fields[2], fields[3]);
  (void)i18ntext::Trim(fields[0]);
  static const engine::FormatArg args[] = {3, 10, 0.5, "{1}"};
  (void)engine::TryFormatWith(fields[0], args);
  return 0;
}
