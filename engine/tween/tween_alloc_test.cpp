// Steady-state stepping and recycled tweens must not touch the heap. This program counts
// global allocations while a flag is up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tween/tween.h"

namespace {
std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};
}  // namespace

// The replacements pair malloc with free on purpose; GCC 12 misreads them once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (s_counting.load(std::memory_order_relaxed)) s_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

struct AllocationCounter {
  AllocationCounter() {
    s_allocations = 0;
    s_counting = true;
  }
  ~AllocationCounter() { s_counting = false; }
  long Count() const { return s_allocations.load(); }
};

std::vector<int>* volatile s_escape = nullptr;

TEST(TweenAllocationTest, SteppingAndRecyclingAllocateNothing) {
  {
    AllocationCounter counter;
    s_escape = new std::vector<int>(64);
    delete s_escape;
    ASSERT_EQ(counter.Count(), 2) << "the counter sees allocations";
  }
  TweenManager tweens;
  tweens.SetTweensCapacity(1000, 0);
  std::vector<float> values(1000, 0.0f);
  auto start = [&](float& v) {
    tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetId("steady");
  };
  for (float& v : values) start(v);
  tweens.Update(0.01f, 0.01f);
  {
    AllocationCounter counter;
    for (int frame = 0; frame < 100; ++frame) tweens.Update(0.016f, 0.016f);
    EXPECT_EQ(counter.Count(), 0) << "stepping 1000 tweens";
  }
  // Kill and recreate: records, ids and the active list are reused.
  tweens.Kill("steady");
  tweens.Update(0.0f, 0.0f);
  for (float& v : values) start(v);
  tweens.Kill("steady");
  tweens.Update(0.0f, 0.0f);
  {
    AllocationCounter counter;
    for (int round = 0; round < 3; ++round) {
      for (float& v : values) start(v);
      tweens.Update(0.016f, 0.016f);
      EXPECT_EQ(tweens.Kill("steady"), 1000);
      tweens.Update(0.016f, 0.016f);
    }
    EXPECT_EQ(counter.Count(), 0) << "create, step and kill 1000 tweens";
  }
}

}  // namespace
}  // namespace engine
