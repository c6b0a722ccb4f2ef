#pragma once
// Whether a domain is still loaded; shared by the domain and every handle into it, so a
// handle outliving its domain neither frees nor reads a dead slot.

#include <atomic>

namespace engine::script {

class DomainLife {
 public:
  bool Alive() const { return m_alive.load(std::memory_order_acquire); }
  void MarkUnloaded() { m_alive.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_alive{true};
};

}  // namespace engine::script
