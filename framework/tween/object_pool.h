#pragma once
// A bounded last-in-first-out store of reusable items with a factory and rent/back hooks.
// Takes no lock: one pool is used from one thread or under the caller's lock.
//
// Items move in and out as unique_ptr, so a renter that has given an item back no longer
// holds it; in debug builds Back also refuses an item that is already idle in the pool.

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Ondrel::Code {

template <class T>
class ObjectPool {
 public:
  using Item = std::unique_ptr<T>;
  using Factory = std::function<Item()>;

  virtual ~ObjectPool() = default;

  // An idle item (the one returned last) or, when none is idle, a new one from the factory.
  Item Rent() {
    Item item;
    if (_buffer.empty()) {
      item = _factory();
    } else {
      item = std::move(_buffer.back());
      _buffer.pop_back();
    }
    OnRentItem(*item);
    return item;
  }

  // Returns an item; kept while fewer than the maximum are idle, released otherwise. A null
  // item is ignored.
  void Back(Item item) {
    if (!item) return;
#ifndef NDEBUG
    for (const Item& idle : _buffer)
      if (idle.get() == item.get()) {
        (void)item.release();  // the idle copy keeps ownership
        throw std::logic_error("ObjectPool::Back: item returned twice");
      }
#endif
    OnBackItem(*item);
    if (static_cast<long long>(_buffer.size()) < _maxSize) _buffer.push_back(std::move(item));
  }

  size_t IdleCount() const { return _buffer.size(); }

 protected:
  ObjectPool(Factory factory, int size) : _factory(std::move(factory)), _maxSize(size) {}

  virtual void OnRentItem(T&) {}
  virtual void OnBackItem(T&) {}

 private:
  std::vector<Item> _buffer;
  const Factory _factory;
  const int _maxSize;
};

}  // namespace Ondrel::Code
