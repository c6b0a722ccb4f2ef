/*
 * Walks the signature blobs of a .NET assembly image and confirms that each can be decoded from
 * start to finish. CheckSignatures visits the listed table columns, takes a blob offset from each
 * row, has BlobAt cut out the bytes and gives them to a fresh Reader. Parse picks a grammar rule
 * by column kind, and the rules call each other recursively, sharing one read position. A false
 * from any step travels straight up and becomes the error for that row. The layout must already
 * match the image, because BlobAt indexes the image without bounds tests.
 */
#include "engine/script/signature_check.h"

#include <string>
#include <string_view>

namespace engine::script {
namespace {

constexpr uint8_t TYPE_REF = 0x01, TYPE_DEF = 0x02, TYPE_SPEC = 0x1B;
// Nesting beyond this is no real signature, and the runtime's own parser recurses on it.
constexpr int MAX_DEPTH = 64;

enum class Sig { Method, Field, Property, Locals, MemberRef, StandAlone, Type, Instantiation };

// One blob's bytes, read front to back; every read reports running out instead of passing it.
class Reader {
 public:
  // Keeps a reference to the layout and a view of the bytes, so both must outlive the Reader.
  Reader(std::span<const uint8_t> bytes, const MetadataLayout& layout) : m_bytes(bytes), m_layout(layout) {}

  bool Byte(uint8_t& out) {
    if (m_at >= m_bytes.size()) return false;
    out = m_bytes[m_at++];
    return true;
  }
  bool Peek(uint8_t& out) const {
    if (m_at >= m_bytes.size()) return false;
    out = m_bytes[m_at];
    return true;
  }
  // Decodes ECMA-335's compressed unsigned integer, whose top bits give its length: 0xxxxxxx is
  // one byte, 10xxxxxx two, 110xxxxx four, big-endian. For example 0x2A is 42, and 0x81 0x02 is (1
  // << 8) | 2 = 258. A first byte of 0xE0 or above has no meaning here and fails. On failure out
  // is left unset, so callers must stop at once.
  bool Compressed(uint32_t& out) {
    uint8_t first;
    if (!Byte(first)) return false;
    if ((first & 0x80) == 0) return out = first, true;
    uint8_t b1, b2, b3;
    if ((first & 0xC0) == 0x80) return Byte(b1) && (out = (first & 0x3Fu) << 8 | b1, true);
    if ((first & 0xE0) == 0xC0) return Byte(b1) && Byte(b2) && Byte(b3) && (out = (first & 0x1Fu) << 24 | b1 << 16 | b2 << 8 | b3, true);
    return false;
  }
  // A TypeDefOrRefOrSpecEncoded token naming an existing row.
  bool TypeToken() {
    uint32_t token;
    if (!Compressed(token)) return false;
    static constexpr uint8_t TABLES[] = {TYPE_DEF, TYPE_REF, TYPE_SPEC};
    // The low two bits choose the table and the rest is a row number counted from 1. For example
    // 73 gives tag 1 and row 18, so the TypeRef table needs at least 18 rows. Tag 3 names no
    // table, and testing it first keeps the TABLES index in range.
    uint32_t tag = token & 3, row = token >> 2;
    return tag < 3 && row >= 1 && row <= m_layout.tables[TABLES[tag]].rows;
  }
  // Skips zero or more modifiers in a loop, so they cost no nesting depth. Running out of bytes
  // here still returns true; the read that follows reports the end.
  bool CustomMods() {
    for (uint8_t next; Peek(next) && (next == 0x1F || next == 0x20);) {
      ++m_at;
      if (!TypeToken()) return false;
    }
    return true;
  }

  // Consumes one complete type. Each nested type passes a larger depth, so a long run of pointer
  // bytes, for instance, ends in false rather than exhausting the stack.
  bool Type(int depth) {
    if (depth > MAX_DEPTH) return false;
    uint8_t element;
    if (!Byte(element)) return false;
    uint32_t count;
    switch (element) {
      case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
      case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x16: case 0x18:
      case 0x19: case 0x1C:
        return true;  // void, primitives, string, typedref, native ints, object
      case 0x0F: case 0x10: case 0x1D: case 0x45:  // pointer, byref, one-dimensional array, pinned
        return CustomMods() && Type(depth + 1);
      case 0x11: case 0x12:  // value type, class
        return TypeToken();
      case 0x13: case 0x1E:  // generic parameter of the type, of the method
        return Compressed(count);
      case 0x14: {  // general array: element, rank, sizes, lower bounds
        uint32_t rank, value;
        // A two-dimensional int array is 14 08 02 00 00: element 08, rank 2, then no sizes and no
        // lower bounds. The variable count is reused, first for the sizes and then for the bounds.
        // Signed bounds have the same length prefixes as unsigned values, so Compressed steps over
        // them correctly.
        if (!Type(depth + 1) || !Compressed(rank) || !Compressed(count)) return false;
        for (uint32_t i = 0; i < count; ++i)
          if (!Compressed(value)) return false;
        if (!Compressed(count)) return false;
        for (uint32_t i = 0; i < count; ++i)
          if (!Compressed(value)) return false;
        return true;
      }
      case 0x15: {  // generic instance: class or value type, its definition, arguments
        uint8_t kind;
        if (!Byte(kind) || (kind != 0x11 && kind != 0x12) || !TypeToken() || !Compressed(count) || count == 0) return false;
        // A huge count cannot keep this loop going: each argument uses at least one byte, so it
        // fails once the blob runs out.
        for (uint32_t i = 0; i < count; ++i)
          if (!Type(depth + 1)) return false;
        return true;
      }
      case 0x1B:  // function pointer
        return Method(depth + 1);
      case 0x1F: case 0x20:  // a custom modifier, then the type it modifies
        return TypeToken() && Type(depth + 1);
      default:
        return false;
    }
  }

  // A return type, parameter or local: custom modifiers, an optional byref, then the type.
  bool Slot(int depth) {
    // Peeking makes a slot that ends after its modifiers fail, and leaves a byte other than byref
    // for Type to read.
    uint8_t next;
    if (!CustomMods() || !Peek(next)) return false;
    if (next == 0x10) ++m_at;
    return Type(depth + 1);
  }

  // Reads the convention byte, an optional generic parameter count, the parameter count, the
  // return slot and then the parameters. For example 20 01 01 08 has low bits 0 and no 0x10 flag,
  // so it is one parameter, return type 01 (void) and parameter 08 (int). Function pointers come
  // back here through Type, which is why depth is passed along.
  bool Method(int depth) {
    uint8_t convention;
    uint32_t count, generics;
    if (!Byte(convention) || (convention & 0x0F) > 0x05) return false;
    if ((convention & 0x10) && !Compressed(generics)) return false;
    if (!Compressed(count) || !Slot(depth)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t next;
      if (Peek(next) && next == 0x41) ++m_at;  // sentinel before a call's extra arguments
      if (!Slot(depth)) return false;
    }
    return true;
  }

  bool Field() {
    uint8_t convention;
    return Byte(convention) && (convention & 0x0F) == 0x06 && Slot(0);
  }

  bool Property() {
    uint8_t convention;
    uint32_t count;
    // Masking the low four bits lets flag bits through, so both 0x08 and 0x28 are accepted. The
    // first slot is the property's own type; the counted ones are its index parameters.
    if (!Byte(convention) || (convention & 0x0F) != 0x08 || !Compressed(count) || !Slot(0)) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (!Slot(0)) return false;
    return true;
  }

  bool Locals() {
    uint8_t convention;
    uint32_t count;
    if (!Byte(convention) || convention != 0x07 || !Compressed(count)) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (!Slot(0)) return false;
    return true;
  }

  bool Instantiation() {
    uint8_t convention;
    uint32_t count;
    if (!Byte(convention) || convention != 0x0A || !Compressed(count) || count == 0) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (!Type(0)) return false;
    return true;
  }

  bool Parse(Sig kind) {
    uint8_t first = 0;
    // These two columns hold more than one kind of signature. The first byte is only peeked at,
    // because the chosen rule reads it again as its convention byte.
    if ((kind == Sig::MemberRef || kind == Sig::StandAlone) && !Peek(first)) return false;
    switch (kind) {
      case Sig::Method: return Method(0);
      case Sig::Field: return Field();
      case Sig::Property: return Property();
      case Sig::Locals: return Locals();
      case Sig::MemberRef: return (first & 0x0F) == 0x06 ? Field() : Method(0);
      case Sig::StandAlone: return first == 0x07 ? Locals() : (first & 0x0F) == 0x06 ? Field() : Method(0);
      case Sig::Type: return Type(0);
      case Sig::Instantiation: return Instantiation();
    }
    return false;
  }

 private:
  std::span<const uint8_t> m_bytes;
  const MetadataLayout& m_layout;
  // Index of the next unread byte. It moves only after a bounds test has succeeded, so it never
  // passes the end of m_bytes.
  size_t m_at = 0;
};

// The bytes of the blob at `offset` (its length prefix already checked to fit the heap).
std::span<const uint8_t> BlobAt(std::span<const uint8_t> image, const MetadataLayout& layout, uint32_t offset) {
  size_t at = layout.blobs.fileOffset + offset;
  uint8_t first = image[at];
  uint32_t length, prefix;
  if ((first & 0x80) == 0) {
    length = first, prefix = 1;
  } else if ((first & 0xC0) == 0x80) {
    length = (first & 0x3Fu) << 8 | image[at + 1], prefix = 2;
  } else {
    length = (first & 0x1Fu) << 24 | image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3], prefix = 4;
  }
  return image.subspan(at + prefix, length);
}

// Table is the index into the layout's tables, column the name to match there, and kind the
// grammar its blobs must follow.
struct SignatureColumn {
  uint8_t table;
  std::string_view column;
  Sig kind;
};

constexpr SignatureColumn SIGNATURE_COLUMNS[] = {
    {0x04, "Signature", Sig::Field},     {0x06, "Signature", Sig::Method},     {0x0A, "Signature", Sig::MemberRef},
    {0x11, "Signature", Sig::StandAlone}, {0x17, "Type", Sig::Property},       {0x1B, "Signature", Sig::Type},
    {0x2B, "Instantiation", Sig::Instantiation},
};

}  // namespace

Status CheckSignatures(std::span<const uint8_t> image, const MetadataLayout& layout) {
  for (const SignatureColumn& spec : SIGNATURE_COLUMNS) {
    const MetadataTable& table = layout.tables[spec.table];
    for (const MetadataColumn& column : table.columns) {
      if (column.name != spec.column) continue;
      for (uint32_t row = 0; row < table.rows; ++row) {
        uint32_t offset = ReadMetadataCell(image, table, row, column);
        // With an empty blob heap there is no byte at offset 0 to read, so the row is passed over.
        // Otherwise the blob is parsed, and one of zero length fails because every rule reads at
        // least one byte.
        if (offset == 0 && layout.blobs.size == 0) continue;
        if (Reader(BlobAt(image, layout, offset), layout).Parse(spec.kind)) continue;
        // Metadata rows count from 1 while the loop counts from 0, hence the + 1.
        return Fail("not a valid assembly image: " + std::string(table.name) + " row " + std::to_string(row + 1) +
                    " column " + std::string(spec.column) + " is not a readable signature");
      }
    }
  }
  return {};
}

}  // namespace engine::script
