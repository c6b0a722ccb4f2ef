#pragma once
// A domain and whether it is still loaded; shared by the Domain and every type, method and
// handle taken from it, so one that outlives its domain neither runs, frees nor reads.

#include <atomic>

typedef struct _MonoDomain MonoDomain;

namespace engine::script {

class DomainLife {
 public:
  explicit DomainLife(MonoDomain* domain) : m_domain(domain) {}

  bool Alive() const { return m_alive.load(std::memory_order_acquire); }
  void MarkUnloaded() { m_alive.store(false, std::memory_order_release); }
  MonoDomain* Raw() const { return m_domain; }
  // Makes the domain current on the calling thread (cheap when it already is).
  void Enter() const;

 private:
  MonoDomain* m_domain;
  std::atomic<bool> m_alive{true};
};

}  // namespace engine::script
