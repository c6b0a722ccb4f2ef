/*
 * Builds handlers from free functions and keyed callables, copying the address or key into
 * m_method, whose bytes equality compares.
 */
#include "framework/core/event_handler.h"

EventHandler::EventHandler(void (*function)(const std::any&)) {
  // A null function leaves the handler equal to a default one and false as a bool.
  if (!function) return;
  uintptr_t address = reinterpret_cast<uintptr_t>(function);
  std::memcpy(m_method.data(), &address, sizeof(address));
  m_function = function;
}

EventHandler EventHandler::Keyed(const void* target, uintptr_t key, Function function,
                                 engine::Ref<engine::Object> lifetime) {
  EventHandler handler;
  handler.m_target = target;
  std::memcpy(handler.m_method.data(), &key, sizeof(key));
  handler.m_function = std::move(function);
  // Tested before lifetime is moved from, as its value afterwards cannot be relied on.
  handler.m_hasLifetime = lifetime != nullptr;
  handler.m_lifetime = std::move(lifetime);
  return handler;
}
