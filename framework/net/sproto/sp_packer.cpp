#include "framework/net/sproto/sp_packer.h"

#include <algorithm>
#include <cstring>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_stream_cache.h"

namespace {

constexpr size_t MAX_RUN_WORDS = 256;
// Extra output room for the branch-free word packing.
constexpr size_t PACK_SLACK = 8;

// Per tag byte: how many bytes it keeps, and where byte b of the word sits among them.
// A table rather than std::popcount, which is a slow library call on baseline x86-64.
struct TagTables {
  uint8_t count[256];
  uint8_t prefix[256][8];
};

constexpr TagTables MakeTagTables() {
  TagTables tables{};
  for (unsigned tag = 0; tag < 256; ++tag) {
    uint8_t seen = 0;
    for (unsigned b = 0; b < 8; ++b) {
      tables.prefix[tag][b] = seen;
      seen = static_cast<uint8_t>(seen + ((tag >> b) & 1u));
    }
    tables.count[tag] = seen;
  }
  return tables;
}

constexpr TagTables TAGS = MakeTagTables();

uint64_t LoadWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// One bit per non-zero byte, bit i for byte i (little-endian load).
unsigned NonZeroMask(uint64_t word) {
  // High bit of each byte set when the byte is non-zero, then the eight bits gathered.
  uint64_t high = (((word & 0x7f7f7f7f7f7f7f7fULL) + 0x7f7f7f7f7f7f7f7fULL) | word) & 0x8080808080808080ULL;
  return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

size_t PackInto(const uint8_t* in, size_t n, uint8_t* out) {
  size_t words = (n + 7) / 8;
  uint8_t last[8] = {};
  if (n % 8) std::memcpy(last, in + (words - 1) * 8, n % 8);
  auto wordAt = [&](size_t i) -> const uint8_t* { return (i + 1) * 8 <= n ? in + i * 8 : last; };

  uint8_t* o = out;
  size_t i = 0;
  while (i < words) {
    const uint8_t* w = wordAt(i);
    unsigned mask = NonZeroMask(LoadWord(w));
    if (mask != 0xff) {
      *o++ = static_cast<uint8_t>(mask);
      // Branch-free: byte b goes after the non-zero bytes before it; a zero byte is stored
      // where the next kept byte (or the slack) overwrites it.
      const uint8_t* slot = TAGS.prefix[mask];
      for (unsigned b = 0; b < 8; ++b) o[slot[b]] = w[b];
      o += TAGS.count[mask];
      ++i;
      continue;
    }
    // A full word opens a raw run that takes following words while they are mostly non-zero.
    size_t runEnd = i + 1;
    while (runEnd < words && runEnd - i < MAX_RUN_WORDS &&
           TAGS.count[NonZeroMask(LoadWord(wordAt(runEnd)))] >= 6) {
      ++runEnd;
    }
    size_t runWords = runEnd - i;
    *o++ = 0xff;
    *o++ = static_cast<uint8_t>(runWords - 1);
    size_t bytes = runWords * 8;
    size_t fromInput = std::min(bytes, n - i * 8);
    std::memcpy(o, in + i * 8, fromInput);
    std::memset(o + fromInput, 0, bytes - fromInput);
    o += bytes;
    i = runEnd;
  }
  return static_cast<size_t>(o - out);
}

}  // namespace

void SpPacker::Pack(std::span<const uint8_t> input, std::vector<uint8_t>& out) {
  size_t start = out.size();
  out.resize(start + MaxPackedSize(input.size()) + PACK_SLACK);
  size_t written = input.empty() ? 0 : PackInto(input.data(), input.size(), out.data() + start);
  out.resize(start + written);
}

SpUnpackResult SpPacker::UnpackedSize(std::span<const uint8_t> input, size_t& size) {
  size = 0;
  size_t pos = 0;
  const size_t n = input.size();
  while (pos < n) {
    uint8_t tag = input[pos++];
    if (tag == 0xff) {
      if (pos >= n) return {false, "packed run at byte " + std::to_string(pos - 1) + " has no count byte"};
      size_t bytes = (static_cast<size_t>(input[pos++]) + 1) * 8;
      if (bytes > n - pos) {
        return {false, "packed run at byte " + std::to_string(pos - 2) + " needs " + std::to_string(bytes) +
                           " bytes, " + std::to_string(n - pos) + " remain"};
      }
      pos += bytes;
      size += bytes;
    } else {
      size_t bytes = TAGS.count[tag];
      if (bytes > n - pos) {
        return {false, "packed word at byte " + std::to_string(pos - 1) + " needs " + std::to_string(bytes) +
                           " bytes, " + std::to_string(n - pos) + " remain"};
      }
      pos += bytes;
      size += 8;
    }
  }
  return {true, {}};
}

namespace {

void UnpackInto(const uint8_t* in, size_t n, uint8_t* out) {
  size_t pos = 0;
  while (pos < n) {
    uint8_t tag = in[pos++];
    if (tag == 0xff) {
      size_t bytes = (static_cast<size_t>(in[pos++]) + 1) * 8;
      std::memcpy(out, in + pos, bytes);
      pos += bytes;
      out += bytes;
    } else if (n - pos >= 8) {
      // Branch-free while a full word of input remains, so every load below is in bounds.
      const uint8_t* src = in + pos;
      const uint8_t* slot = TAGS.prefix[tag];
      for (unsigned b = 0; b < 8; ++b) {
        unsigned bit = (tag >> b) & 1u;
        out[b] = static_cast<uint8_t>(src[slot[b]] & (0u - bit));
      }
      pos += TAGS.count[tag];
      out += 8;
    } else {
      for (int b = 0; b < 8; ++b) out[b] = (tag & (1u << b)) ? in[pos++] : 0;
      out += 8;
    }
  }
}

}  // namespace

SpUnpackResult SpPacker::Unpack(std::span<const uint8_t> input, std::vector<uint8_t>& out) {
  size_t size = 0;
  SpUnpackResult result = UnpackedSize(input, size);
  if (!result.ok) return result;
  out.resize(size);
  if (size) UnpackInto(input.data(), input.size(), out.data());
  return result;
}

void SpPacker::Pack(const SpStream& input, SpStream& output) { Pack(input.Content(), output); }

void SpPacker::Pack(std::span<const uint8_t> content, SpStream& output) {
  if (content.empty()) return;
  size_t bound = MaxPackedSize(content.size()) + PACK_SLACK;
  if (!output.CanWrite(bound)) return;
  int position = output.Position();
  size_t written = PackInto(content.data(), content.size(), output.Data() + position);
  output.SetPosition(position + static_cast<int>(written));
  output.SetTail(std::max(output.Tail(), output.Position()));
}

std::unique_ptr<SpStream> SpPacker::Unpack(const SpStream& input) {
  std::unique_ptr<SpStream> stream = SpStreamCache::Get();
  if (Unpack(input, *stream)) return stream;
  SpStreamCache::Collect(std::move(stream));
  return nullptr;
}

bool SpPacker::Unpack(const SpStream& input, SpStream& output) {
  std::span<const uint8_t> packed = input.Remaining();
  size_t size = 0;
  SpUnpackResult result = UnpackedSize(packed, size);
  output.Reset();
  if (!result.ok) {
    SpLogError("sproto unpack: " + result.error);
    return false;
  }
  if (size == 0) return true;
  if (!output.CanWrite(size)) return false;
  int position = output.Position();
  UnpackInto(packed.data(), packed.size(), output.Data() + position);
  output.SetPosition(position + static_cast<int>(size));
  output.SetTail(output.Position());
  return true;
}
