#pragma once
// Delayed calls on the main thread: a callback after a delay of scaled game time, optionally
// under a tag that a later call replaces or cancels. The component lives on its own scene
// object "DelayCallMgr", kept across scene changes.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class DelayCallMgr : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;

  // Creates the scene object "DelayCallMgr" with the component when there is no live one.
  static DelayCallMgr* instance();

  void Call(float delayTime, Callback cb);
  // An empty cb does nothing. A non-empty tag first stops the routine recorded under it.
  // The call runs on a later frame, never synchronously, even for a delay of 0.
  void Call(std::string_view tag, float delayTime, Callback cb);
  void Cancel(std::string_view tag);
  // Stops every routine of this component and forgets all tags.
  void Clear();

 protected:
  void Awake() override;

 private:
  // A finished routine's tag stays until replaced, cancelled or cleared.
  std::unordered_map<std::string, engine::RoutineHandle> m_coFuncDic;
  static inline engine::Ref<DelayCallMgr> s_instance;
};
