#pragma once
// Effects by catalogue id under one root object "ParticleRoot". A cached play with a positive
// duration gets a ParticleTimer that returns the instance to a per-id pool when its time is up
// (or when it is disabled first); the next cached play of that id reuses the oldest pooled
// instance. Every other play clones a new instance. Main thread only.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

class ParticleTimer : public engine::Behaviour {
 public:
  int32_t m_id = 0;
  float m_time = 0;     // lifetime in seconds of game time
  float m_runTime = 0;  // since last enabled
  bool isAlreadyCall = false;
  std::function<void(int32_t, ParticleTimer*)> onFinishedCallBack;

  int32_t id() const { return m_id; }
  void setId(int32_t value) { m_id = value; }
  float LimitTime() const { return m_time; }
  void SetLimitTime(float value) { m_time = value; }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Runs the callback once per activation; true when it ran now.
  bool CallBackOnce();
  void Finish();
};

class ParticleCache {
 public:
  // Ignores a dead timer or one whose object is being destroyed.
  void Add(int32_t id, ParticleTimer* timer);
  // The oldest live pooled timer of the id, taken out of the pool; dead ones are dropped.
  ParticleTimer* Get(int32_t id);
  // Every occurrence, from its id's list.
  void Remove(ParticleTimer* timer);
  // Empties the pool, destroying each live pooled instance, oldest first.
  void Clear();

  std::unordered_map<int32_t, std::vector<engine::Ref<ParticleTimer>>> m_particleCacheMap;
};

class ParticleManager {
 public:
  // Created on first use, never destroyed.
  static ParticleManager& instance();

  // The effect's scene object under the root (the caller places it), or null after the
  // catalogue's logs. A duration of 0 or less leaves the instance to the caller.
  engine::SceneObject* PlayParticle(int32_t resId, float duration, bool cache);
  // Destroys the root with every effect under it and forgets it at once, so a play in the
  // same frame makes a new root.
  void ClearCache();

  ParticleCache m_particleCache;
  engine::Ref<engine::Transform> m_particleRoot;
};
