#pragma once
// A managed object held without keeping it alive: it reads as null once the collector has
// freed it or its domain has been unloaded. Like ManagedObject it goes through a GC handle,
// so a moved object is still found. Move-only; the handle is freed with it. Main thread.

#include <cstdint>
#include <memory>

typedef struct _MonoObject MonoObject;

namespace engine::script {

class DomainLife;

class WeakManagedObject {
 public:
  WeakManagedObject() = default;
  // Watches obj (null gives an empty handle) in domain.
  static WeakManagedObject Watch(MonoObject* obj, std::shared_ptr<const DomainLife> domain);
  ~WeakManagedObject();
  WeakManagedObject(WeakManagedObject&& other) noexcept;
  WeakManagedObject& operator=(WeakManagedObject&& other) noexcept;
  WeakManagedObject(const WeakManagedObject&) = delete;
  WeakManagedObject& operator=(const WeakManagedObject&) = delete;

  // The object if it is still alive in a loaded domain, else null.
  MonoObject* Get() const;
  // Whether the object was watched in this domain (it may be gone since).
  bool BelongsTo(const DomainLife& domain) const { return m_domain.get() == &domain; }

 private:
  void Release();

  uint32_t m_gcHandle = 0;
  std::shared_ptr<const DomainLife> m_domain;
};

}  // namespace engine::script
