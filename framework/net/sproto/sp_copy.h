#pragma once
// Copies of at most 16 bytes (names, short texts, slot headers) without a library call, which
// would cost more than the copy: two overlapping moves cover any length in a range.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void SpCopySmall(void* to, const void* from, size_t n) {
  auto* out = static_cast<uint8_t*>(to);
  const auto* in = static_cast<const uint8_t*>(from);
  auto copy = [&]<typename T>(T) {
    T head, tail;
    std::memcpy(&head, in, sizeof(T));
    std::memcpy(&tail, in + n - sizeof(T), sizeof(T));
    std::memcpy(out, &head, sizeof(T));
    std::memcpy(out + n - sizeof(T), &tail, sizeof(T));
  };
  if (n >= 8) copy(uint64_t{});
  else if (n >= 4) copy(uint32_t{});
  else if (n >= 2) copy(uint16_t{});
  else if (n == 1) *out = *in;
}
