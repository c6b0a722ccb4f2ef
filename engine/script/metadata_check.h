#pragma once
// Structural checks of a CLI assembly image (the PE file, its metadata root, streams and
// tables, laid out as the ECMA-335 standard describes them) before the runtime sees it. The
// runtime trusts an image's indices and asserts, ending the process, on one that points
// outside its heap or table; a damaged script in the update folder must be a failed load
// instead. Any thread; no runtime needed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine::script {

// What one column of a metadata table holds.
enum class MetadataColumnKind : uint8_t {
  Constant,  // a number of 1, 2 or 4 bytes
  String,    // offset into #Strings
  Guid,      // 1-based index into #GUID (0: none)
  Blob,      // offset into #Blob
  Table,     // row of one table (1-based, 0: none)
  List,      // first row of a run in one table; runs end where the next row's begin
  Coded,     // tagged row of one of several tables
};

struct MetadataColumn {
  const char* name;
  MetadataColumnKind kind;
  uint8_t size = 0;     // bytes in this image
  uint8_t target = 0;   // table (Table, List) or coded-index family (Coded)
  uint32_t offset = 0;  // within the row
  bool nullable = false;  // a reference that may name no row
};

struct MetadataTable {
  const char* name = nullptr;
  uint32_t rows = 0;
  uint32_t rowSize = 0;
  size_t fileOffset = 0;  // of the first row, in the image bytes
  std::vector<MetadataColumn> columns;
};

struct MetadataHeap {
  size_t fileOffset = 0;
  uint32_t size = 0;
};

struct MetadataSection {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct MetadataLayout {
  std::array<MetadataTable, 64> tables;  // by table number; absent tables have no rows
  MetadataHeap strings, guids, blobs, userStrings;
  std::vector<MetadataSection> sections;
};

// Reads the layout, checking that every header, stream and table lies inside the image.
[[nodiscard]] Outcome<MetadataLayout> ReadMetadataLayout(std::span<const uint8_t> image);

// The layout's checks, then every cell: heap offsets inside their heap (each string ending
// inside #Strings, each blob's length inside #Blob), table and coded indices naming existing
// rows, run starts in order, every signature blob readable (signature_check.h), and no type
// that extends or nests inside itself. The error names the table, row and column.
Status CheckAssemblyMetadata(std::span<const uint8_t> image);

// The value of one cell (for tests that damage an image on purpose).
uint32_t ReadMetadataCell(std::span<const uint8_t> image, const MetadataTable& table, uint32_t row,
                          const MetadataColumn& column);

}  // namespace engine::script
