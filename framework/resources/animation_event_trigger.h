#pragma once
// AnimationEventTrigger: animation events call AniMsgStr with their text, which it passes to
// each handler. EffPlayer starts its object's particle system on any such event. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

class AnimationEventTrigger : public engine::Behaviour {
 public:
  // Shared so that a handler can be removed by identity.
  using Handler = std::shared_ptr<const std::function<void(const std::string&)>>;

  std::vector<Handler> aniEvent;

  void AddHandler(Handler handler);
  // Every occurrence of that very handler.
  void RemoveHandler(const Handler& handler);
  // Calls the handlers present when the event starts, in order (one may add or remove others).
  void AniMsgStr(const std::string& msg);
};

class EffPlayer : public engine::Behaviour {
 public:
  engine::Ref<AnimationEventTrigger> aniEventTrigger;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  AnimationEventTrigger::Handler m_handler;
};

const engine::TypeInfo& Reflect(engine::TypeTag<AnimationEventTrigger>);
const engine::TypeInfo& Reflect(engine::TypeTag<EffPlayer>);
