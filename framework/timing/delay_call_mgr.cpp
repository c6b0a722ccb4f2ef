/*
 * Runs callbacks after a delay by starting one coroutine per call on a persistent component.
 * Tagged calls also keep their handle in a map, through which they are replaced or cancelled.
 */
#include "framework/timing/delay_call_mgr.h"

#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace {

// Both parameters are taken by value, so the coroutine frame owns the callback while it waits.
engine::Routine DelayRoutine(float delayTime, DelayCallMgr::Callback cb) {
  co_await engine::WaitForSeconds{delayTime};
  cb();
}

}  // namespace

DelayCallMgr* DelayCallMgr::instance() {
  if (s_instance == nullptr) {
    // Recorded here too, since the add may run inside a deferred-hooks scope.
    s_instance = engine::SceneObject::Create("DelayCallMgr")->AddComponent<DelayCallMgr>();
  }
  return s_instance.Get();
}

void DelayCallMgr::Awake() {
  engine::DontDestroyOnLoad(GetSceneObject());
  // Covers a component added without instance(); an instance already recorded is kept.
  if (s_instance == nullptr) s_instance = this;
}

void DelayCallMgr::Call(float delayTime, Callback cb) { Call({}, delayTime, std::move(cb)); }

void DelayCallMgr::Call(std::string_view tag, float delayTime, Callback cb) {
  if (!cb) return;
  engine::Routine routine = DelayRoutine(delayTime, std::move(cb));
  if (tag.empty()) {
    StartRoutine(std::move(routine));
    return;
  }
  auto [it, added] = m_coFuncDic.try_emplace(std::string(tag));
  // An existing entry still holds the old handle, which must be stopped before it is overwritten.
  if (!added) StopRoutine(it->second);
  it->second = StartRoutine(std::move(routine));
}

void DelayCallMgr::Cancel(std::string_view tag) {
  auto it = m_coFuncDic.find(std::string(tag));
  if (it == m_coFuncDic.end()) return;
  StopRoutine(it->second);
  m_coFuncDic.erase(it);
}

void DelayCallMgr::Clear() {
  StopAllRoutines();
  m_coFuncDic.clear();
}
