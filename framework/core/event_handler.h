#pragma once
// A callback for the event bus, with the identity that removal compares: the same method on
// the same target is the same handler, however many times it was bound.

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/core/ref.h"

class EventHandler {
 public:
  using Function = std::function<void(const std::any&)>;

  EventHandler() = default;
  // A free function; its address is its identity.
  EventHandler(void (*function)(const std::any&));

  // A member function; when the target is an engine object, the handler is skipped once the
  // object is destroyed instead of being called on freed memory.
  template <class T>
  static EventHandler Of(T* target, void (T::*method)(const std::any&));

  // Any callable with an explicit identity (target, key), for bridges such as script delegates.
  static EventHandler Keyed(const void* target, uintptr_t key, Function function,
                            engine::Ref<engine::Object> lifetime = nullptr);

  explicit operator bool() const { return static_cast<bool>(m_function); }
  bool operator==(const EventHandler& other) const {
    return m_target == other.m_target && m_method == other.m_method;
  }
  // False once the handler's engine object has been destroyed.
  bool IsLive() const { return !m_hasLifetime || m_lifetime != nullptr; }
  void operator()(const std::any& arg) const { m_function(arg); }

 private:
  struct Probe {
    void Method(const std::any&);
  };
  using MethodKey = std::array<unsigned char, sizeof(void (Probe::*)(const std::any&))>;

  const void* m_target = nullptr;
  MethodKey m_method{};
  Function m_function;
  bool m_hasLifetime = false;
  engine::Ref<engine::Object> m_lifetime;
};

template <class T>
EventHandler EventHandler::Of(T* target, void (T::*method)(const std::any&)) {
  static_assert(sizeof(method) == sizeof(MethodKey), "member function pointers of one size");
  EventHandler handler;
  handler.m_target = target;
  std::memcpy(handler.m_method.data(), &method, sizeof(method));
  handler.m_function = [target, method](const std::any& arg) { (target->*method)(arg); };
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    handler.m_hasLifetime = true;
    handler.m_lifetime = engine::Ref<engine::Object>(target);
  }
  return handler;
}
