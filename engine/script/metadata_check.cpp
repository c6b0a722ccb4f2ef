/*
 * Walks an assembly image from its MZ header through sections, CLI header and metadata streams
 * down to the tables, then tests the cells against the limits found on the way. ReadMetadataLayout
 * does the walk, sizing columns from the static TableSpecs, this image's row counts and its heap
 * flags. CheckAssemblyMetadata starts from that layout and goes on to signatures, method bodies
 * and type chains. Order matters: later passes index with row numbers that the cell pass has
 * already bounded. The first failure ends the check, and its message is the result.
 */
#include "engine/script/metadata_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/script/signature_check.h"

namespace engine::script {
namespace {

using Kind = MetadataColumnKind;
constexpr uint8_t NONE = 0xFF;

// Table numbers used as targets below.
enum : uint8_t {
  // These values must equal the positions in TableSpecs, because the presence mask and
  // layout.tables are both indexed by table number.
  Module = 0x00, TypeRef = 0x01, TypeDef = 0x02, Field = 0x04, MethodDef = 0x06, Param = 0x08,
  InterfaceImpl = 0x09, MemberRef = 0x0A, DeclSecurity = 0x0E, StandAloneSig = 0x11, Event = 0x14,
  Property = 0x17, ModuleRef = 0x1A, TypeSpec = 0x1B, Assembly = 0x20, AssemblyRef = 0x23, File = 0x26,
  ExportedType = 0x27, ManifestResource = 0x28, NestedClass = 0x29, GenericParam = 0x2A, MethodSpec = 0x2B,
  GenericParamConstraint = 0x2C,
};

// A coded value holds the tag in its low tagBits and the 1-based row in the bits above. With 2
// bits, 0x0D is tag 1 and row 3, which in the TypeDefOrRef family means row 3 of TypeRef.
struct CodedFamily {
  uint8_t tagBits;
  std::vector<uint8_t> tables;  // by tag; NONE for unused tags
};

// Each value is an index into CODED_FAMILIES, so both lists must keep the same order; nothing
// checks this at compile time.
enum : uint8_t {
  TypeDefOrRef, HasConstant, HasCustomAttribute, HasFieldMarshal, HasDeclSecurity, MemberRefParent,
  HasSemantics, MethodDefOrRef, MemberForwarded, Implementation, CustomAttributeType, ResolutionScope,
  TypeOrMethodDef,
};

// A table's position inside its braces is its tag, so reordering would silently send references to
// the wrong table. In the CustomAttributeType family, tags 0, 1 and 4 are NONE, while tags 5 to 7
// fit in the 3 bits but lie past the list; the cell check refuses both sorts.
const CodedFamily CODED_FAMILIES[] = {
    {2, {TypeDef, TypeRef, TypeSpec}},
    {2, {Field, Param, Property}},
    {5, {MethodDef, Field, TypeRef, TypeDef, Param, InterfaceImpl, MemberRef, Module, DeclSecurity, Property,
         Event, StandAloneSig, ModuleRef, TypeSpec, Assembly, AssemblyRef, File, ExportedType, ManifestResource,
         GenericParam, GenericParamConstraint, MethodSpec}},
    {1, {Field, Param}},
    {2, {TypeDef, MethodDef, Assembly}},
    {3, {TypeDef, TypeRef, ModuleRef, MethodDef, TypeSpec}},
    {1, {Event, Property}},
    {1, {MethodDef, MemberRef}},
    {1, {Field, MethodDef}},
    {2, {File, AssemblyRef, ExportedType}},
    {3, {NONE, NONE, MethodDef, MemberRef, NONE}},
    {2, {Module, ModuleRef, AssemblyRef, TypeRef}},
    {1, {TypeDef, MethodDef}},
};

struct ColumnSpec {
  const char* name;
  Kind kind;
  uint8_t param = 0;  // bytes (Constant), table (Table, List) or family (Coded)
  bool nullable = false;  // Table and Coded: row 0 (no row) is allowed
};

struct TableSpec {
  const char* name;
  std::vector<ColumnSpec> columns;
};

ColumnSpec C(const char* name, uint8_t bytes) { return {name, Kind::Constant, bytes}; }
ColumnSpec S(const char* name) { return {name, Kind::String}; }
ColumnSpec G(const char* name) { return {name, Kind::Guid}; }
ColumnSpec B(const char* name) { return {name, Kind::Blob}; }
ColumnSpec T(const char* name, uint8_t table) { return {name, Kind::Table, table}; }
// Stored just like a T column and given the same width. The kinds differ in the cell check, where
// a list start may be one past the last row and must not fall from row to row.
ColumnSpec L(const char* name, uint8_t table) { return {name, Kind::List, table}; }
ColumnSpec X(const char* name, uint8_t family) { return {name, Kind::Coded, family}; }
// The few references the format lets be empty; the runtime reads row index - 1 of every other.
ColumnSpec XN(const char* name, uint8_t family) { return {name, Kind::Coded, family, true}; }

// The tables of an assembly image, by number (0x00 to 0x2C).
const std::vector<TableSpec>& TableSpecs() {
  // Position in this list is the table number, and column order is the order in the file from
  // which offsets are summed, so neither may change freely. CheckAssemblyMetadata also picks
  // columns by position, such as columns[3] of TypeDef. The list is built once, on the first call,
  // and its names are string literals, so the pointers copied into a layout stay valid.
  static const std::vector<TableSpec> specs = {
      {"Module", {C("Generation", 2), S("Name"), G("Mvid"), G("EncId"), G("EncBaseId")}},
      {"TypeRef", {XN("ResolutionScope", ResolutionScope), S("TypeName"), S("TypeNamespace")}},
      {"TypeDef", {C("Flags", 4), S("TypeName"), S("TypeNamespace"), XN("Extends", TypeDefOrRef), L("FieldList", Field),
                   L("MethodList", MethodDef)}},
      {"FieldPtr", {T("Field", Field)}},
      {"Field", {C("Flags", 2), S("Name"), B("Signature")}},
      {"MethodPtr", {T("Method", MethodDef)}},
      {"MethodDef", {C("RVA", 4), C("ImplFlags", 2), C("Flags", 2), S("Name"), B("Signature"), L("ParamList", Param)}},
      {"ParamPtr", {T("Param", Param)}},
      {"Param", {C("Flags", 2), C("Sequence", 2), S("Name")}},
      {"InterfaceImpl", {T("Class", TypeDef), X("Interface", TypeDefOrRef)}},
      {"MemberRef", {X("Class", MemberRefParent), S("Name"), B("Signature")}},
      {"Constant", {C("Type", 1), C("Padding", 1), X("Parent", HasConstant), B("Value")}},
      {"CustomAttribute", {X("Parent", HasCustomAttribute), X("Type", CustomAttributeType), B("Value")}},
      {"FieldMarshal", {X("Parent", HasFieldMarshal), B("NativeType")}},
      {"DeclSecurity", {C("Action", 2), X("Parent", HasDeclSecurity), B("PermissionSet")}},
      {"ClassLayout", {C("PackingSize", 2), C("ClassSize", 4), T("Parent", TypeDef)}},
      {"FieldLayout", {C("Offset", 4), T("Field", Field)}},
      {"StandAloneSig", {B("Signature")}},
      {"EventMap", {T("Parent", TypeDef), L("EventList", Event)}},
      {"EventPtr", {T("Event", Event)}},
      {"Event", {C("EventFlags", 2), S("Name"), XN("EventType", TypeDefOrRef)}},
      {"PropertyMap", {T("Parent", TypeDef), L("PropertyList", Property)}},
      {"PropertyPtr", {T("Property", Property)}},
      {"Property", {C("Flags", 2), S("Name"), B("Type")}},
      {"MethodSemantics", {C("Semantics", 2), T("Method", MethodDef), X("Association", HasSemantics)}},
      {"MethodImpl", {T("Class", TypeDef), X("MethodBody", MethodDefOrRef), X("MethodDeclaration", MethodDefOrRef)}},
      {"ModuleRef", {S("Name")}},
      {"TypeSpec", {B("Signature")}},
      {"ImplMap", {C("MappingFlags", 2), X("MemberForwarded", MemberForwarded), S("ImportName"),
                   T("ImportScope", ModuleRef)}},
      {"FieldRVA", {C("RVA", 4), T("Field", Field)}},
      {"EncLog", {C("Token", 4), C("FuncCode", 4)}},
      {"EncMap", {C("Token", 4)}},
      {"Assembly", {C("HashAlgId", 4), C("MajorVersion", 2), C("MinorVersion", 2), C("BuildNumber", 2),
                    C("RevisionNumber", 2), C("Flags", 4), B("PublicKey"), S("Name"), S("Culture")}},
      {"AssemblyProcessor", {C("Processor", 4)}},
      {"AssemblyOS", {C("OSPlatformID", 4), C("OSMajorVersion", 4), C("OSMinorVersion", 4)}},
      {"AssemblyRef", {C("MajorVersion", 2), C("MinorVersion", 2), C("BuildNumber", 2), C("RevisionNumber", 2),
                       C("Flags", 4), B("PublicKeyOrToken"), S("Name"), S("Culture"), B("HashValue")}},
      {"AssemblyRefProcessor", {C("Processor", 4), T("AssemblyRef", AssemblyRef)}},
      {"AssemblyRefOS", {C("OSPlatformId", 4), C("OSMajorVersion", 4), C("OSMinorVersion", 4),
                         T("AssemblyRef", AssemblyRef)}},
      {"File", {C("Flags", 4), S("Name"), B("HashValue")}},
      {"ExportedType", {C("Flags", 4), C("TypeDefId", 4), S("TypeName"), S("TypeNamespace"),
                        X("Implementation", Implementation)}},
      {"ManifestResource", {C("Offset", 4), C("Flags", 4), S("Name"), XN("Implementation", Implementation)}},
      {"NestedClass", {T("NestedClass", TypeDef), T("EnclosingClass", TypeDef)}},
      {"GenericParam", {C("Number", 2), C("Flags", 2), X("Owner", TypeOrMethodDef), S("Name")}},
      {"MethodSpec", {X("Method", MethodDefOrRef), B("Instantiation")}},
      {"GenericParamConstraint", {T("Owner", GenericParam), X("Constraint", TypeDefOrRef)}},
  };
  return specs;
}

// Little-endian reads, bounds-checked by the caller.
uint32_t Read(std::span<const uint8_t> bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// Compares size with the room left, because at + size could wrap. The test on at must come first,
// or the subtraction itself would wrap for a position past the end.
bool Fits(std::span<const uint8_t> bytes, size_t at, size_t size) { return at <= bytes.size() && size <= bytes.size() - at; }

using Section = MetadataSection;

// Maps a range of virtual addresses to a file offset through the first section that holds the
// whole range. With virtualAddress 0x2000, rawOffset 0x200 and rawSize 0x400, rva 0x2050 gives
// 0x250. The sums are 64-bit, so an rva near the top of the 32-bit range cannot wrap round into a
// section.
std::optional<size_t> FileOffset(const std::vector<Section>& sections, uint32_t rva, uint64_t size) {
  for (const Section& s : sections) {
    // A section can be larger in memory than in the file or the reverse, so the larger size
    // decides whether the range belongs to it. rawSize then decides whether there are bytes to
    // read: with rawSize 0x400 and a larger virtualSize, 16 bytes at 0x3F0 into the section are
    // found, 17 are not.
    uint64_t extent = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.virtualAddress && uint64_t(rva) + size <= uint64_t(s.virtualAddress) + extent) {
      uint64_t offset = uint64_t(rva - s.virtualAddress) + s.rawOffset;
      if (uint64_t(rva - s.virtualAddress) + size > s.rawSize) return std::nullopt;  // not backed by the file
      return static_cast<size_t>(offset);
    }
  }
  return std::nullopt;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

Outcome<MetadataLayout> ReadMetadataLayout(std::span<const uint8_t> image) {
  auto bad = [](const std::string& what) { return Fail("not a valid assembly image: " + what); };
  if (!Fits(image, 0, 0x40) || image[0] != 'M' || image[1] != 'Z') return bad("no MZ header");
  size_t pe = Read(image, 0x3C, 4);
  // The 24 bytes are the signature and the 20-byte COFF header, so this one test also covers the
  // section count and optional header size read next.
  if (!Fits(image, pe, 24) || std::memcmp(&image[pe], "PE\0\0", 4) != 0) return bad("no PE signature");
  uint32_t sectionCount = Read(image, pe + 6, 2);
  uint32_t optionalSize = Read(image, pe + 20, 2);
  size_t optional = pe + 24;
  if (!Fits(image, optional, optionalSize) || optionalSize < 2) return bad("optional header outside the file");
  uint32_t magic = Read(image, optional, 2);
  // Data directories start at byte 96 of a 32-bit optional header and at byte 112 of a 64-bit one.
  // The four bytes just before them hold the directory count, which must be at least 15 for index
  // 14 to exist.
  size_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  if (directories == 0) return bad("unknown optional header " + Hex(magic));
  // The CLI header is data directory 14.
  if (optionalSize < directories + 15 * 8 || Read(image, optional + directories - 4, 4) < 15)
    return bad("no CLI header directory");
  uint32_t cliRva = Read(image, optional + directories + 14 * 8, 4);
  uint32_t cliSize = Read(image, optional + directories + 14 * 8 + 4, 4);

  MetadataLayout layout;
  std::vector<Section>& sections = layout.sections;
  size_t table = optional + optionalSize;
  if (!Fits(image, table, size_t(sectionCount) * 40)) return bad("section table outside the file");
  for (uint32_t i = 0; i < sectionCount; ++i) {
    size_t at = table + i * 40;
    // The braces follow the member order of MetadataSection, address before size, while the file
    // stores the virtual size first; hence 12 comes before 8.
    Section s{Read(image, at + 12, 4), Read(image, at + 8, 4), Read(image, at + 16, 4), Read(image, at + 20, 4)};
    // FileOffset relies on this test: with each raw range inside the image, an offset it returns
    // can be read for the requested size without another check.
    if (!Fits(image, s.rawOffset, s.rawSize)) return bad("section " + std::to_string(i) + " outside the file");
    sections.push_back(s);
  }
  auto cli = cliSize >= 72 ? FileOffset(sections, cliRva, 72) : std::nullopt;
  if (!cli) return bad("CLI header outside the file");
  uint32_t metadataRva = Read(image, *cli + 8, 4);
  uint32_t metadataSize = Read(image, *cli + 12, 4);
  auto root = FileOffset(sections, metadataRva, metadataSize);
  if (!root || metadataSize < 20) return bad("metadata outside the file");
  // From here to the end of the stream loop, positions count from the metadata root and are tested
  // against the metadata's size. Adding *root turns a stream's position back into an image offset.
  std::span<const uint8_t> metadata = image.subspan(*root, metadataSize);
  if (Read(metadata, 0, 4) != 0x424A5342) return bad("no metadata signature");
  uint32_t versionLength = Read(metadata, 12, 4);
  // A 16-byte fixed part is followed by the version text, two bytes of flags and the two-byte
  // stream count. A versionLength of 12 puts the count at 30 and the first stream header at 32.
  size_t streamsAt = 16 + size_t(versionLength);
  if (versionLength > 255 || !Fits(metadata, streamsAt, 4)) return bad("metadata version outside the metadata");
  uint32_t streamCount = Read(metadata, streamsAt + 2, 2);
  size_t at = streamsAt + 4;

  std::optional<MetadataHeap> tablesStream;
  for (uint32_t i = 0; i < streamCount; ++i) {
    if (!Fits(metadata, at, 8)) return bad("stream header outside the metadata");
    uint32_t offset = Read(metadata, at, 4), size = Read(metadata, at + 4, 4);
    size_t nameAt = at + 8, nameEnd = nameAt;
    while (nameEnd < metadata.size() && nameEnd - nameAt < 32 && metadata[nameEnd] != 0) ++nameEnd;
    if (nameEnd >= metadata.size() || metadata[nameEnd] != 0) return bad("stream name unterminated");
    std::string_view name(reinterpret_cast<const char*>(&metadata[nameAt]), nameEnd - nameAt);
    // The name takes its length plus a NUL, rounded up to a multiple of 4: "#~" occupies 4 bytes
    // and "#Strings" 12.
    at = nameAt + ((name.size() + 4) & ~size_t(3));
    if (!Fits(metadata, offset, size)) return bad("stream " + std::string(name) + " outside the metadata");
    MetadataHeap heap{*root + offset, size};
    if (name == "#~" || name == "#-") tablesStream = heap;
    else if (name == "#Strings") layout.strings = heap;
    else if (name == "#GUID") layout.guids = heap;
    else if (name == "#Blob") layout.blobs = heap;
    else if (name == "#US") layout.userStrings = heap;
  }
  if (!tablesStream || tablesStream->size < 24) return bad("no metadata tables");

  size_t tables = tablesStream->fileOffset;
  size_t tablesEnd = tables + tablesStream->size;
  // The 24-byte minimum tested above covers this flag byte and the table mask at 8; the row counts
  // begin right after those 24 bytes.
  uint8_t heapSizes = image[tables + 6];
  uint64_t valid = uint64_t(Read(image, tables + 8, 4)) | uint64_t(Read(image, tables + 12, 4)) << 32;
  const auto& specs = TableSpecs();
  // Bit t of the mask marks table t as present. A bit beyond the specs would add a row count that
  // the loop below does not consume, and the row data would be read from the wrong place.
  if (valid >> specs.size()) return bad("unknown metadata table in mask " + Hex(static_cast<uint32_t>(valid >> 32)));
  size_t cursor = tables + 24;
  for (size_t t = 0; t < specs.size(); ++t) {
    layout.tables[t].name = specs[t].name;
    // An absent table has no stored count and keeps zero rows. It still gets its columns in the
    // next pass, so picking a column by index works even when the image lacks that table.
    if (!(valid >> t & 1)) continue;
    if (cursor + 4 > tablesEnd) return bad("table row counts outside the tables stream");
    layout.tables[t].rows = Read(image, cursor, 4);
    // A metadata token keeps the row in its low 24 bits, so a higher row could not be named.
    if (layout.tables[t].rows >= (1u << 24)) return bad(std::string(specs[t].name) + " has too many rows");
    cursor += 4;
  }
  if (heapSizes & 0x40) cursor += 4;  // extra data some writers add

  auto rows = [&](uint8_t t) { return layout.tables[t].rows; };
  // This needs a second pass because a reference's width depends on the row count of its target,
  // which may be a table with a higher number.
  for (size_t t = 0; t < specs.size(); ++t) {
    MetadataTable& out = layout.tables[t];
    uint32_t offset = 0;
    for (const ColumnSpec& spec : specs[t].columns) {
      MetadataColumn column{spec.name, spec.kind, 0, spec.param, offset, spec.nullable};
      switch (spec.kind) {
        case Kind::Constant: column.size = spec.param; break;
        case Kind::String: column.size = heapSizes & 0x01 ? 4 : 2; break;
        case Kind::Guid: column.size = heapSizes & 0x02 ? 4 : 2; break;
        case Kind::Blob: column.size = heapSizes & 0x04 ? 4 : 2; break;
        case Kind::Table:
        // 65,535 rows still give a 2-byte column; 65,536 give 4 bytes.
        case Kind::List: column.size = rows(spec.param) < (1u << 16) ? 2 : 4; break;
        case Kind::Coded: {
          const CodedFamily& family = CODED_FAMILIES[spec.param];
          uint32_t most = 0;
          for (uint8_t target : family.tables)
            if (target != NONE) most = std::max(most, rows(target));
          // The tag uses up part of the 16 bits, so the largest target table sets the width. With
          // 2 tag bits, 16,383 rows fit in 2 bytes and 16,384 need 4; with the 5 bits of
          // HasCustomAttribute, 4 bytes are needed from 2,048 rows.
          column.size = most < (1u << (16 - family.tagBits)) ? 2 : 4;
          break;
        }
      }
      offset += column.size;
      out.columns.push_back(column);
    }
    out.rowSize = offset;
    out.fileOffset = cursor;
    uint64_t bytes = uint64_t(out.rows) * out.rowSize;
    // ReadMetadataCell depends on this test, since it does no bounds check of its own.
    if (cursor + bytes > tablesEnd) return bad(std::string(out.name) + " table runs past the tables stream");
    cursor += static_cast<size_t>(bytes);
  }
  return layout;
}

uint32_t ReadMetadataCell(std::span<const uint8_t> image, const MetadataTable& table, uint32_t row,
                          const MetadataColumn& column) {
  // Here row counts from 0, while references stored in cells count from 1. The caller must pass a
  // row below table.rows and the same image that the layout was read from.
  return Read(image, table.fileOffset + size_t(row) * table.rowSize + column.offset, column.size);
}

Status CheckAssemblyMetadata(std::span<const uint8_t> image) {
  auto layout = ReadMetadataLayout(image);
  if (!layout) return Fail(layout.Error());
  const MetadataLayout& l = *layout;
  // Strings are read up to their NUL: the heap must end with one for every offset to be safe.
  if (l.strings.size == 0 || image[l.strings.fileOffset + l.strings.size - 1] != 0)
    return Fail("not a valid assembly image: #Strings does not end with a NUL");

  // Tells whether a blob lies wholly inside #Blob, its length prefix included. The first byte's
  // top bits give the prefix size: 0x05 means 5 bytes of data, 0x81 0x02 means 258, and 0xC0 0x00
  // 0x40 0x00 means 16,384. A first byte of 0xE0 or more is refused.
  auto blobFits = [&](uint32_t offset) {
    if (offset >= l.blobs.size) return false;
    size_t at = l.blobs.fileOffset + offset, end = l.blobs.fileOffset + l.blobs.size;
    uint8_t first = image[at];
    uint32_t length, prefix;
    if ((first & 0x80) == 0) {
      length = first, prefix = 1;
    } else if ((first & 0xC0) == 0x80) {
      // The prefix itself may be cut off by the heap's end, so its remaining bytes are tested
      // before they are read.
      if (at + 2 > end) return false;
      length = (first & 0x3Fu) << 8 | image[at + 1], prefix = 2;
    } else if ((first & 0xE0) == 0xC0) {
      if (at + 4 > end) return false;
      length = (first & 0x1Fu) << 24 | image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3], prefix = 4;
    } else {
      return false;
    }
    return uint64_t(at) + prefix + length <= end;
  };

  for (const MetadataTable& table : l.tables) {
    for (uint32_t row = 0; row < table.rows; ++row) {
      for (const MetadataColumn& column : table.columns) {
        uint32_t value = ReadMetadataCell(image, table, row, column);
        bool ok = true;
        switch (column.kind) {
          case Kind::Constant: break;
          case Kind::String: ok = value < l.strings.size; break;
          // Entries are 16 bytes and counted from 1, so a heap of 32 bytes accepts 0, 1 and 2.
          case Kind::Guid: ok = value <= l.guids.size / 16; break;
          // An image without a #Blob heap can still hold offset 0 in its cells, which blobFits
          // would refuse.
          case Kind::Blob: ok = (value == 0 && l.blobs.size == 0) || blobFits(value); break;
          case Kind::Table: ok = (value >= 1 || column.nullable) && value <= l.tables[column.target].rows; break;
          case Kind::List: {
            // Runs are the rows from this start to the next row's start, so starts never fall.
            uint32_t rows = l.tables[column.target].rows;
            uint32_t previous = row == 0 ? 1 : ReadMetadataCell(image, table, row - 1, column);
            // A start of rows + 1 is an empty run at the end. With 5 methods, starts 1, 1, 4, 6
            // give an empty run, rows 1 to 3, rows 4 to 5 and another empty run; starts 1, 4, 3
            // fail at the third.
            ok = value >= 1 && value <= rows + 1 && value >= previous;
            break;
          }
          case Kind::Coded: {
            const CodedFamily& family = CODED_FAMILIES[column.target];
            uint32_t tag = value & ((1u << family.tagBits) - 1), index = value >> family.tagBits;
            // Not every tag the bits can express has a table: TypeDefOrRef has 2 tag bits but
            // three tables, so tag 3 stops here before it is used as an index.
            if (tag >= family.tables.size()) {
              ok = false;
            } else {
              uint8_t target = family.tables[tag];
              // Null is the value 0 alone: the runtime resolves a tagged row 0 as row -1.
              ok = target != NONE && (index >= 1 || (column.nullable && value == 0)) && index <= l.tables[target].rows;
            }
            break;
          }
        }
        // Only picks the wording of the error: a reference to row 0 is reported as naming no row,
        // not as pointing outside its table. A permitted null has ok set and reaches neither
        // message.
        const bool namesNoRow = (column.kind == Kind::Table && value == 0) ||
                                (column.kind == Kind::Coded && value >> CODED_FAMILIES[column.target].tagBits == 0);
        if (!ok && namesNoRow)
          return Fail("not a valid assembly image: " + std::string(table.name) + " row " + std::to_string(row + 1) +
                      " column " + column.name + " holds " + Hex(value) + ", which names no row");
        if (!ok)
          return Fail("not a valid assembly image: " + std::string(table.name) + " row " + std::to_string(row + 1) +
                      " column " + column.name + " holds " + Hex(value) + ", which points outside its " +
                      (column.kind == Kind::String ? "heap #Strings"
                       : column.kind == Kind::Blob ? "heap #Blob"
                       : column.kind == Kind::Guid ? "heap #GUID"
                                                   : "table"));
      }
    }
  }

  // Runs after the cell loop, so the signature offsets in the tables are already known to lie
  // inside #Blob.
  if (Status signatures = CheckSignatures(image, l); !signatures) return signatures;

  // Method bodies are read from their RVA when the script's code is inspected or compiled.
  const MetadataTable& methods = l.tables[MethodDef];
  for (uint32_t row = 0; row < methods.rows; ++row) {
    uint32_t rva = ReadMetadataCell(image, methods, row, methods.columns[0]);
    if (rva == 0) continue;  // abstract, runtime-provided or native
    auto header = FileOffset(l.sections, rva, 1);
    bool ok = header.has_value();
    // The low two bits of the first byte give the header format. In the tiny form the upper six
    // bits are the code size: 0x2A is tiny with 10 bytes of code, so 11 bytes must be present.
    if (ok && (image[*header] & 3) == 2) {
      ok = FileOffset(l.sections, rva, 1 + (image[*header] >> 2)).has_value();  // tiny header
    } else if (ok) {
      // The first lookup covered a single byte, so the 12-byte header is looked up as a whole
      // before its size field at offset 4 is read.
      auto fat = FileOffset(l.sections, rva, 12);
      ok = fat && (image[*fat] & 3) == 3 &&
           FileOffset(l.sections, rva, 12 + Read(image, *fat + 4, 4)).has_value();
    }
    if (!ok)
      return Fail("not a valid assembly image: MethodDef row " + std::to_string(row + 1) + " has its body at " +
                  Hex(rva) + ", outside the file");
  }

  // A type that extends or nests inside itself, directly or around a loop, sends the runtime's
  // class set-up into endless recursion.
  const MetadataTable& types = l.tables[TypeDef];
  // Follows next from each type until it returns 0, which ends a chain. The value returned must be
  // 0 or an existing TypeDef row, because both callers use it as an index; the cell loop has
  // ensured that.
  auto chainLoops = [&](auto next) {
    for (uint32_t start = 1; start <= types.rows; ++start) {
      uint32_t at = start;
      for (uint32_t steps = 0; at != 0; ++steps) {
        // A chain without a repeat visits at most types.rows types, so going on for longer proves
        // a loop. With 3 types where 2 extends 3 and 3 extends 2, the walk from 2 stops at step 4.
        if (steps > types.rows) return true;
        at = next(at);
      }
    }
    return false;
  };
  const MetadataColumn& extends = types.columns[3];
  bool extendsLoop = chainLoops([&](uint32_t type) -> uint32_t {
    // Rows are 1-based, hence type - 1. A value of 0x14 has tag 0 and gives row 5 as the next
    // type; a null value gives 0 and ends the chain.
    uint32_t value = ReadMetadataCell(image, types, type - 1, extends);
    return (value & 3) == 0 ? value >> 2 : 0;  // tag 0: a TypeDef of this image
  });
  if (extendsLoop) return Fail("not a valid assembly image: a type definition extends itself");
  const MetadataTable& nested = l.tables[NestedClass];
  // Indexed by 1-based TypeDef row, so slot 0 is spare. A type that is not nested keeps 0, which
  // ends its chain.
  std::vector<uint32_t> enclosing(types.rows + 1, 0);
  for (uint32_t row = 0; row < nested.rows; ++row) {
    uint32_t inner = ReadMetadataCell(image, nested, row, nested.columns[0]);
    // Both columns are non-nullable references to TypeDef, so the cell loop has already limited
    // inner to 1 through types.rows.
    enclosing[inner] = ReadMetadataCell(image, nested, row, nested.columns[1]);
  }
  if (chainLoops([&](uint32_t type) { return enclosing[type]; }))
    return Fail("not a valid assembly image: a type definition is nested inside itself");
  return {};
}

}  // namespace engine::script
