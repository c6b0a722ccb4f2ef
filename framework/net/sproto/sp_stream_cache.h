#pragma once
// SpStreamCache: process-wide pool of up to kSpStreamCacheMax free streams, for unpacking
// incoming messages without an allocation each. Thread safe.

#include <memory>

#include "framework/net/sproto/sp_stream.h"

class SpStreamCache {
 public:
  static constexpr int kSpStreamCacheMax = 10;

  // A pooled stream, or a new one of SpStream::DEFAULT_SIZE bytes when the pool is empty.
  static std::unique_ptr<SpStream> Get();
  // Resets the stream and keeps it when fewer than kSpStreamCacheMax are free; drops it
  // otherwise. Null is ignored.
  static void Collect(std::unique_ptr<SpStream> stream);
  // Free streams held now.
  static int FreeCount();
};
