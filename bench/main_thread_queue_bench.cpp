// Handing work to the main thread: Post + Drain beside a bare mutex-guarded vector of the
// same callables, and a pool work item's round trip beside starting a thread.

#include <benchmark/benchmark.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/main_thread_queue.h"
#include "engine/platform/thread_pool.h"

namespace {

constexpr int BATCH = 64;

void BM_QueuePostAndDrain(benchmark::State& state) {
  // The same thread posts and drains, so the lock cost measured here and in the peer is without
  // contention.
  engine::MainThreadQueue queue;
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) queue.Post([&sum, i] { sum += i; });
    benchmark::DoNotOptimize(queue.Drain());
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_MutexVectorPeer(benchmark::State& state) {
  std::mutex mutex;
  std::vector<std::function<void()>> items;
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) {
      // Locked afresh for each item, as separate posts would be, not once for the batch.
      std::lock_guard lock(mutex);
      items.emplace_back([&sum, i] { sum += i; });
    }
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex);
      // The lock covers just an exchange of buffers; the callables run after its release. items
      // takes over the empty vector, so it grows from nothing again in the next iteration.
      batch.swap(items);
    }
    for (auto& item : batch) item();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_PoolItemRoundTrip(benchmark::State& state) {
  engine::ThreadPool& pool = engine::ThreadPool::Instance();
  for (auto _ : state) {
    // One item is in flight at a time, so this times latency, not throughput.
    std::promise<void> done;
    pool.Post([&done] { done.set_value(); });
    done.get_future().wait();
  }
}

void BM_ThreadStartPeer(benchmark::State& state) {
  // join stands in for the future's wait above: the iteration lasts until the empty thread body
  // has finished.
  for (auto _ : state) std::thread([] {}).join();
}

BENCHMARK(BM_QueuePostAndDrain);
BENCHMARK(BM_MutexVectorPeer);
BENCHMARK(BM_PoolItemRoundTrip);
BENCHMARK(BM_ThreadStartPeer);

}  // namespace

BENCHMARK_MAIN();
