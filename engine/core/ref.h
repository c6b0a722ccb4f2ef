#pragma once
// Ref<T>: a non-owning handle to an engine Object. It compares equal to nullptr once the
// object is destroyed and never dangles; copying it costs one reference-count increment.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : m_ptr(object) {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from engine::Object");
    if (object) m_life = static_cast<const Object*>(object)->m_life;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_life(other.m_life), m_ptr(other.m_ptr) {}

  // The object, or nullptr once it has been destroyed.
  T* Get() const { return m_life && m_life->alive.load(std::memory_order_acquire) ? m_ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Identity comparison; a destroyed target equals nullptr, as the engine convention asks.
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return a.Get() == static_cast<const Object*>(b.Get());
  }

  // Checked downcast: null when the target is gone or not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  template <class U>
  friend class Ref;

  std::shared_ptr<detail::LifeToken> m_life;
  T* m_ptr = nullptr;
};

}  // namespace engine
