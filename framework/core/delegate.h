#pragma once
// A callable with the identity that removal compares, as script-facing callback lists need:
// the same method on the same target is the same delegate, however many times it was bound.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/core/ref.h"

template <class... Args>
class Delegate {
 public:
  using Function = std::function<void(Args...)>;

  Delegate() = default;
  // A free function; its address is its identity.
  Delegate(void (*function)(Args...)) {
    if (!function) return;
    uintptr_t address = reinterpret_cast<uintptr_t>(function);
    std::memcpy(m_method.data(), &address, sizeof(address));
    m_function = function;
  }

  // A member function; when the target is an engine object, the delegate is skipped once the
  // object is destroyed instead of being called on freed memory.
  template <class T>
  static Delegate Of(T* target, void (T::*method)(Args...)) {
    static_assert(sizeof(method) == sizeof(MethodKey), "member function pointers of one size");
    Delegate delegate;
    delegate.m_target = target;
    std::memcpy(delegate.m_method.data(), &method, sizeof(method));
    delegate.m_function = [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); };
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      delegate.m_hasLifetime = true;
      delegate.m_lifetime = engine::Ref<engine::Object>(target);
    }
    return delegate;
  }

  // Any callable with an explicit identity (target, key), for bridges such as script delegates.
  static Delegate Keyed(const void* target, uintptr_t key, Function function,
                        engine::Ref<engine::Object> lifetime = nullptr) {
    Delegate delegate;
    delegate.m_target = target;
    std::memcpy(delegate.m_method.data(), &key, sizeof(key));
    delegate.m_function = std::move(function);
    delegate.m_hasLifetime = lifetime != nullptr;
    delegate.m_lifetime = std::move(lifetime);
    return delegate;
  }

  explicit operator bool() const { return static_cast<bool>(m_function); }
  bool operator==(const Delegate& other) const { return m_target == other.m_target && m_method == other.m_method; }
  // False once the delegate's engine object has been destroyed.
  bool IsLive() const { return !m_hasLifetime || m_lifetime != nullptr; }
  void operator()(Args... args) const { m_function(std::forward<Args>(args)...); }

 private:
  struct Probe {
    void Method();
  };
  using MethodKey = std::array<unsigned char, sizeof(void (Probe::*)())>;

  const void* m_target = nullptr;
  MethodKey m_method{};
  Function m_function;
  bool m_hasLifetime = false;
  engine::Ref<engine::Object> m_lifetime;
};
