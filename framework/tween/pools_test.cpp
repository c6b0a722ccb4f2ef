/*
 * Checks both pools through their public calls. ProbePool counts factory and hook calls, so the
 * ObjectPool tests can tell a reused item from a new one, while pointers taken before a return
 * show which item comes back. The ListPool tests run on process-wide pools that outlive each test,
 * so each uses its own element type to start from an untouched pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/tween/list_pool.h"
#include "framework/tween/object_pool.h"

namespace Ondrel::Code {
namespace {

struct Probe {
  int id;
};

// The factory lambda captures this before made is initialised. That works because the base
// constructor only stores the factory, and Rent is the first to call it. Ids start at 1.
class ProbePool : public ObjectPool<Probe> {
 public:
  explicit ProbePool(int size)
      : ObjectPool<Probe>([this] { return std::make_unique<Probe>(Probe{++made}); }, size) {}
  int made = 0;
  int rented = 0;
  int backed = 0;

 protected:
  void OnRentItem(Probe&) override { ++rented; }
  void OnBackItem(Probe&) override { ++backed; }
};

TEST(ObjectPoolTest, EmptyPoolCallsTheFactoryEveryTimeAndNothingAhead) {
  ProbePool pool(4);
  EXPECT_EQ(pool.made, 0);
  auto a = pool.Rent();
  auto b = pool.Rent();
  EXPECT_EQ(pool.made, 2);
  EXPECT_EQ(pool.rented, 2);
}

TEST(ObjectPoolTest, LastReturnedIsRentedFirst) {
  ProbePool pool(4);
  auto a = pool.Rent();
  auto b = pool.Rent();
  Probe* first = a.get();
  Probe* second = b.get();
  pool.Back(std::move(a));
  pool.Back(std::move(b));
  // The rented item is a temporary that dies with this statement and does not go back, so the next
  // Rent reaches the item below it.
  EXPECT_EQ(pool.Rent().get(), second);
  EXPECT_EQ(pool.Rent().get(), first);
  EXPECT_EQ(pool.made, 2);
}

TEST(ObjectPoolTest, SizeZeroKeepsNothingButStillCallsTheHook) {
  ProbePool pool(0);
  pool.Back(pool.Rent());
  EXPECT_EQ(pool.backed, 1);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(ObjectPoolTest, NullIsIgnored) {
  ProbePool pool(4);
  pool.Back(nullptr);
  EXPECT_EQ(pool.backed, 0);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

#ifndef NDEBUG
TEST(ObjectPoolTest, DebugBuildsRefuseAnItemThatIsAlreadyIdle) {
  ProbePool pool(4);
  auto item = pool.Rent();
  Probe* raw = item.get();
  pool.Back(std::move(item));
  // Builds a second owner of the same pointer on purpose. Back releases that owner before
  // throwing, so only the idle copy ever deletes the probe.
  EXPECT_THROW(pool.Back(std::unique_ptr<Probe>(raw)), std::logic_error);
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(pool.Rent().get(), raw) << "the idle copy is intact";
}
#endif

struct Element {
  std::string text;
};

TEST(ListPoolTest, ListsComeBackEmptyAndTheOneOverTheCapIsEmptiedAndNotKept) {
  std::vector<ListPool<Element>::List> lists;
  for (int i = 0; i < ListPool<Element>::MAX_SIZE + 1; ++i) {
    lists.push_back(ListPool<Element>::Get());
    lists.back()->push_back({"x"});
  }
  // The 257th list is released last, when 256 are already idle, so it is the one dropped.
  std::vector<Element>* overCap = lists.back().get();
  for (auto& list : lists) ListPool<Element>::Release(std::move(list));
  EXPECT_EQ(ListPool<Element>::Pool().IdleCount(), static_cast<size_t>(ListPool<Element>::MAX_SIZE));
  for (int i = 0; i < ListPool<Element>::MAX_SIZE; ++i) {
    auto list = ListPool<Element>::Get();
    EXPECT_TRUE(list->empty());
    EXPECT_NE(list.get(), overCap);
    lists[static_cast<size_t>(i)] = std::move(list);
  }
  // Only 256 of the 257 slots were refilled; the last is still null from its earlier move, and
  // Back ignores it.
  for (auto& list : lists) ListPool<Element>::Release(std::move(list));
}

TEST(ListPoolTest, ManyThreadsShareOnePoolPerElementType) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        auto list = ListPool<int>::Get();
        EXPECT_TRUE(list->empty());
        list->push_back(i);
        ListPool<int>::Release(std::move(list));
      }
    });
  for (auto& thread : threads) thread.join();
  // Each thread holds at most one list at a time, so four threads never need more than four lists.
  EXPECT_LE(ListPool<int>::Pool().IdleCount(), 4u);
}

}  // namespace
}  // namespace Ondrel::Code
