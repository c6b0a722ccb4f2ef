/*
 * Tracks a managed object through a weak GC handle with a single owner. A null m_domain marks the
 * empty state, and both Get and Release test the domain before they touch the handle. Moves pass
 * on the handle and domain together.
 */
#include "engine/script/weak_object.h"

#include <mono/metadata/object.h>

#include <utility>

#include "engine/script/domain_life.h"
#include "engine/script/runtime.h"

namespace engine::script {

// The domain must not be null, or the result would count as empty and its new handle would not be
// freed.
WeakManagedObject WeakManagedObject::Watch(MonoObject* obj, std::shared_ptr<const DomainLife> domain) {
  WeakManagedObject watched;
  if (obj == nullptr) return watched;
  AttachCurrentThread();
  // No resurrection tracking: a finalized object reads as gone.
  watched.m_gcHandle = mono_gchandle_new_weakref(obj, false);
  watched.m_domain = std::move(domain);
  return watched;
}

WeakManagedObject::~WeakManagedObject() { Release(); }

WeakManagedObject::WeakManagedObject(WeakManagedObject&& other) noexcept
    : m_gcHandle(std::exchange(other.m_gcHandle, 0)), m_domain(std::move(other.m_domain)) {}

WeakManagedObject& WeakManagedObject::operator=(WeakManagedObject&& other) noexcept {
  // Without this test, self-assignment would release the very handle it is meant to keep.
  if (this != &other) {
    Release();
    m_gcHandle = std::exchange(other.m_gcHandle, 0);
    m_domain = std::move(other.m_domain);
  }
  return *this;
}

MonoObject* WeakManagedObject::Get() const {
  if (m_domain == nullptr || !m_domain->Alive()) return nullptr;
  return mono_gchandle_get_target(m_gcHandle);
}

void WeakManagedObject::Release() {
  // An unloaded domain took its handles with it.
  if (m_domain != nullptr && m_domain->Alive()) mono_gchandle_free(m_gcHandle);
  // Clearing both fields makes a second Release do nothing.
  m_gcHandle = 0;
  m_domain.reset();
}

}  // namespace engine::script
