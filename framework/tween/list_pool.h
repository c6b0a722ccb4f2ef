#pragma once
// The process-wide pool of empty lists of T, safe from any thread; each element type has its
// own pool and lock.

#include <memory>
#include <mutex>
#include <vector>

#include "framework/tween/object_pool.h"

namespace Ondrel::Code {

template <class T>
class ListPool : public ObjectPool<std::vector<T>> {
 public:
  using List = std::unique_ptr<std::vector<T>>;

  static constexpr int MAX_SIZE = 256;

  // The one pool for lists of T, created on first use and never destroyed.
  static ListPool& Pool() {
    static ListPool* s_pool = new ListPool();
    return *s_pool;
  }

  // An empty list.
  static List Get() {
    ListPool& pool = Pool();
    std::lock_guard lock(pool.m_lock);
    return pool.Rent();
  }

  // Returns a list; it is emptied whether or not the pool keeps it.
  static void Release(List list) {
    ListPool& pool = Pool();
    std::lock_guard lock(pool.m_lock);
    pool.Back(std::move(list));
  }

 protected:
  void OnBackItem(std::vector<T>& list) override { list.clear(); }

 private:
  ListPool() : ObjectPool<std::vector<T>>([] { return std::make_unique<std::vector<T>>(); }, MAX_SIZE) {}

  std::mutex m_lock;
};

}  // namespace Ondrel::Code
