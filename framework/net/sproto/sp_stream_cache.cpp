#include "framework/net/sproto/sp_stream_cache.h"

#include <array>
#include <mutex>

namespace {

struct Pool {
  std::mutex lock;
  std::array<std::unique_ptr<SpStream>, SpStreamCache::kSpStreamCacheMax> streams;
  int freeIndex = -1;  // top of the free streams; -1 when empty
};

// Never destroyed, so a thread still returning a stream at exit finds it alive.
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

}  // namespace

std::unique_ptr<SpStream> SpStreamCache::Get() {
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.freeIndex >= 0) return std::move(pool.streams[static_cast<size_t>(pool.freeIndex--)]);
  }
  return std::make_unique<SpStream>(SpStream::DEFAULT_SIZE);
}

void SpStreamCache::Collect(std::unique_ptr<SpStream> stream) {
  if (!stream) return;
  stream->Reset();
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.freeIndex + 1 >= kSpStreamCacheMax) return;
  pool.streams[static_cast<size_t>(++pool.freeIndex)] = std::move(stream);
}

int SpStreamCache::FreeCount() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.freeIndex + 1;
}
