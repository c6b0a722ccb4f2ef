// Opens arbitrary bytes as a zip archive and reads every entry; must never crash or hang.
#include <cstddef>
#include <cstdint>

#include "engine/platform/zip_extract.h"
#include "engine/platform/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reader = engine::ZipReader::OpenBytes(std::vector<uint8_t>(data, data + size), "fuzz input");
  if (!reader) return 0;
  for (const engine::ZipEntry& entry : reader->Entries()) {
    (void)engine::ZipEntryRelativePath(entry.name);
    // Entries that claim to be huge are refused before any allocation.
    (void)reader->ReadAt(entry.index, 1 << 20);
  }
  (void)reader->Read("Assets/AssetsPackage/a.txt");
  return 0;
}
