/*
 * Plays effects and recycles the timed ones. A cached play with a positive duration takes a timer
 * from the pool, or clones an object and adds one, then arms its callback to put it back. The
 * timer runs out in Update or is cut short in OnDisable; both lead to Finish, which runs the
 * callback at most once per activation and then switches the object off. Enabling a reused object
 * restarts its countdown.
 */
#include "framework/resources/particle_manager.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/resources/resource_manager.h"

void ParticleTimer::OnEnable() {
  m_runTime = 0;
  isAlreadyCall = false;
}

void ParticleTimer::Update() {
  m_runTime += engine::Time::deltaTime();
  if (m_runTime < m_time) return;
  m_runTime = -100000;  // never fires again this activation
  Finish();
}

void ParticleTimer::OnDisable() { Finish(); }

void ParticleTimer::Finish() {
  // SetActive(false) can bring OnDisable back into Finish; isAlreadyCall is set by then, so the
  // nested call stops here. When a parent was disabled, this also clears the object's own active
  // flag, so enabling the parent does not restart the effect.
  if (CallBackOnce()) GetSceneObject()->SetActive(false);
}

bool ParticleTimer::CallBackOnce() {
  if (isAlreadyCall) return false;
  isAlreadyCall = true;
  // Moved out first: the callback may set a new one.
  auto callback = std::move(onFinishedCallBack);
  onFinishedCallBack = nullptr;
  if (callback) callback(m_id, this);
  return true;
}

void ParticleCache::Add(int32_t id, ParticleTimer* timer) {
  if (timer == nullptr || timer->IsDestroyPending() || timer->GetSceneObject()->IsDestroyPending()) return;
  m_particleCacheMap[id].emplace_back(timer);
}

ParticleTimer* ParticleCache::Get(int32_t id) {
  auto it = m_particleCacheMap.find(id);
  if (it == m_particleCacheMap.end()) return nullptr;
  std::vector<engine::Ref<ParticleTimer>>& list = it->second;
  while (!list.empty()) {
    // Copied before the erase, since a reference to the slot would afterwards name the next entry
    // or nothing.
    engine::Ref<ParticleTimer> first = list.front();
    list.erase(list.begin());
    if (first && !first->GetSceneObject()->IsDestroyPending()) return first.Get();
  }
  return nullptr;
}

void ParticleCache::Remove(ParticleTimer* timer) {
  if (timer == nullptr) return;
  auto it = m_particleCacheMap.find(timer->m_id);
  if (it == m_particleCacheMap.end()) return;
  std::erase_if(it->second, [timer](const engine::Ref<ParticleTimer>& pooled) { return pooled.Get() == timer; });
}

void ParticleCache::Clear() {
  // The loop walks a local map, so a change to the member during destruction cannot invalidate its
  // iterators.
  auto lists = std::move(m_particleCacheMap);
  m_particleCacheMap.clear();
  for (auto& [id, list] : lists)
    for (const engine::Ref<ParticleTimer>& timer : list)
      if (timer) engine::Destroy(timer->GetSceneObject());
}

ParticleManager& ParticleManager::instance() {
  static ParticleManager* manager = new ParticleManager();
  return *manager;
}

engine::SceneObject* ParticleManager::PlayParticle(int32_t resId, float duration, bool cache) {
  const bool pooled = cache && duration > 0;
  ParticleTimer* timer = pooled ? m_particleCache.Get(resId) : nullptr;
  engine::SceneObject* instance =
      timer ? timer->GetSceneObject() : ResourceManager::instance().Instantiate<engine::SceneObject>(resId);
  if (instance == nullptr) return nullptr;

  if (pooled) {
    if (timer == nullptr) {
      timer = instance->AddComponent<ParticleTimer>();
      timer->setId(resId);
    }
    // Armed on every play, because CallBackOnce empties the callback when it fires. Callback and
    // limit are in place before SetActive(true) enables a reused instance.
    timer->onFinishedCallBack = [this](int32_t id, ParticleTimer* finished) { m_particleCache.Add(id, finished); };
    timer->SetLimitTime(duration);
    instance->SetActive(true);
  } else if (duration > 0) {
    engine::Destroy(instance, duration);
  }

  if (!m_particleRoot) m_particleRoot = engine::SceneObject::Create("ParticleRoot")->GetTransform();
  instance->GetTransform()->SetParent(m_particleRoot.Get(), false);
  return instance;
}

void ParticleManager::ClearCache() {
  if (m_particleRoot) engine::Destroy(m_particleRoot->GetSceneObject());
  m_particleRoot = nullptr;
  m_particleCache.Clear();
}
