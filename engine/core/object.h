#pragma once
// Base of everything the engine tracks by identity: scene objects, components, assets.
// Other code keeps objects through Ref<T> (ref.h), which reads as null once the object is
// destroyed, so a stale handle never reaches freed memory.

#include <atomic>
#include <memory>
#include <string>

namespace engine {

namespace detail {
class World;
// Shared by an object and every Ref to it; outlives the object while handles exist.
struct LifeToken {
  std::atomic<bool> alive{true};
};
}  // namespace detail

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique per process, never reused, never 0.
  int InstanceId() const { return m_instanceId; }
  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  // False from the moment the object is destroyed (even before its memory is freed).
  bool IsAlive() const { return m_life->alive.load(std::memory_order_acquire); }

 protected:
  explicit Object(std::string name = {});
  // The engine calls this when destruction takes effect; every Ref reads null from then on.
  void MarkDestroyed() { m_life->alive.store(false, std::memory_order_release); }

 private:
  template <class T>
  friend class Ref;
  friend class detail::World;

  std::shared_ptr<detail::LifeToken> m_life;
  int m_instanceId;
  std::string m_name;
};

}  // namespace engine
