// Schema text from anywhere: parse it, and for every type it defines encode and decode an
// empty message, so resolved types are usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SpImportResult result = SpTypeManager::Import(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!result) {
    if (result.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  SpObject empty(SpObject::ArgType::Table, {});
  for (const auto& [name, type] : result.manager->Types()) {
    if (type->FiledsNames()->size() != type->Fields().size()) std::abort();
    std::vector<uint8_t> bytes;
    if (!SpCodec::EncodeAppend(*type, empty, bytes).ok) std::abort();
    SpObject decoded;
    if (!SpCodec::DecodeFrom(*type, bytes, decoded).ok) std::abort();
  }
  for (const auto& protocol : result.manager->Protocols()) {
    if (result.manager->GetProtocolByTag(protocol->Tag) != protocol.get()) std::abort();
  }
  return 0;
}
