/*
 * Keeps one list of delayed calls and runs the due ones from a frame callback in the Update phase.
 * Schedule resolves the method name at once, then queues a PendingCall stamped with its due time,
 * frame and order; Tick repeatedly picks the earliest runnable entry and invokes it through
 * reflection. The callback is installed when the list starts from empty and removed by the Tick
 * that leaves it empty. Entries whose target is gone are purged before scheduling and before each
 * pick, so cancelling and querying work directly on the list.
 */
#include "engine/core/invoke.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Owns a copy of the method name, since the caller's string_view may not outlive the call. The
// target handle tells whether the behaviour still exists, which the bare key pointer cannot.
struct PendingCall {
  Ref<Behaviour> target;
  const Behaviour* key;  // identity for cancelling; only compared, never dereferenced
  std::string method;
  const Method* resolved;
  double due;
  double rate;          // 0: once
  int64_t frame;        // runs only in a later frame than this
  uint64_t order;       // ties on `due` run in scheduling order
};

struct Scheduler {
  std::vector<PendingCall> calls;
  Engine::CallbackId callback = 0;
  uint64_t nextOrder = 0;
};

// Never destroyed, like the world it serves.
Scheduler& S() {
  static Scheduler* scheduler = new Scheduler();
  return *scheduler;
}

bool Gone(const PendingCall& call) {
  Behaviour* b = call.target.Get();
  return !b || b->IsDestroyPending() || b->GetSceneObject()->IsDestroyPending();
}

void Tick();

// A world reset drops frame callbacks (and destroys every target), so the callback is added
// again whenever the list starts from empty.
void EnsureTicking() {
  // The purge has to come before the empty test: after a reset the old entries still fill the
  // list, and without it the missing callback would not be noticed. Removing a stale id is
  // harmless, as it just returns false.
  Scheduler& s = S();
  std::erase_if(s.calls, Gone);
  if (!s.calls.empty()) return;
  if (s.callback) Engine::RemoveFrameCallback(s.callback);
  s.callback = Engine::AddFrameCallback(FramePhase::Update, Tick);
}

void Tick() {
  Scheduler& s = S();
  double now = Time::timeAsDouble();
  int64_t frame = Time::frameCount();
  // Searches afresh after each call, because the invoked method may schedule, cancel or destroy
  // and so invalidate iterators. The loop ends since a call made in this frame, or repeated in it,
  // fails the frame test.
  while (true) {
    std::erase_if(s.calls, Gone);
    auto next = s.calls.end();
    for (auto it = s.calls.begin(); it != s.calls.end(); ++it)
      if (it->due <= now && it->frame < frame && (next == s.calls.end() || it->due < next->due ||
                                                   (it->due == next->due && it->order < next->order)))
        next = it;
    if (next == s.calls.end()) break;
    // Copied because the method may change the list while the call is still in use.
    PendingCall call = *next;
    if (call.rate > 0) {
      // Counts from the previous due time, not from now, so lateness does not add up: due 0.5 at
      // rate 0.5, run at 0.7, is next due at 1.0. The entry is updated before the call, which lets
      // the method cancel its own repetition.
      next->due += call.rate;
      next->frame = frame;
    } else {
      s.calls.erase(next);
    }
    Behaviour* target = call.target.Get();
    std::string context = "Invoke '" + call.method + "' on '" + target->GetSceneObject()->Path() + "'";
    try {
      Outcome<Instance> instance = InstanceOf(*target);
      if (!instance) throw std::logic_error(instance.Error());
      // As adjusts the pointer to the type that declares the method, which may be a base of the
      // behaviour's type.
      Outcome<Value> result = call.resolved->Invoke(instance->As(call.resolved->DeclaringType()), {});
      if (!result) Log::Error(result.Error(), context);
    } catch (const std::exception& e) {
      Log::Exception(e.what(), context);
    } catch (...) {
      Log::Exception("unknown exception", context);
    }
  }
  if (s.calls.empty() && s.callback) {
    Engine::RemoveFrameCallback(s.callback);
    s.callback = 0;
  }
}

void Schedule(Behaviour& behaviour, std::string_view methodName, float delaySeconds, float repeatRate) {
  Outcome<Instance> instance = InstanceOf(behaviour);
  const Method* method = instance ? instance->type->FindMethod(methodName) : nullptr;
  std::string context = behaviour.GetSceneObject() ? behaviour.GetSceneObject()->Path() : behaviour.Name();
  if (!method || !method->Parameters().empty()) {
    std::string typeName = instance ? instance->type->FullName() : behaviour.TypeName();
    Log::Error("Invoke: no method '" + std::string(methodName) + "' without parameters is registered on " + typeName,
               context);
    return;
  }
  EnsureTicking();
  Scheduler& s = S();
  // Negative, infinite and NaN delays become 0, which means the next frame.
  double delay = std::isfinite(delaySeconds) ? std::max(0.0f, delaySeconds) : 0.0;
  s.calls.push_back(PendingCall{&behaviour, &behaviour, std::string(methodName), method, Time::timeAsDouble() + delay,
                                repeatRate, Time::frameCount(), s.nextOrder++});
}

}  // namespace

void Invoke(Behaviour& behaviour, std::string_view methodName, float delaySeconds) {
  Schedule(behaviour, methodName, delaySeconds, 0);
}

void InvokeRepeating(Behaviour& behaviour, std::string_view methodName, float delaySeconds, float repeatRate) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(repeatRate > 0) || !std::isfinite(repeatRate))
    throw std::invalid_argument("InvokeRepeating '" + std::string(methodName) + "': repeatRate must be > 0");
  Schedule(behaviour, methodName, delaySeconds, repeatRate);
}

void CancelInvoke(Behaviour& behaviour, std::string_view methodName) {
  std::erase_if(S().calls, [&](const PendingCall& c) { return c.key == &behaviour && c.method == methodName; });
}

void CancelInvoke(Behaviour& behaviour) {
  std::erase_if(S().calls, [&](const PendingCall& c) { return c.key == &behaviour; });
}

bool IsInvoking(const Behaviour& behaviour, std::string_view methodName) {
  // Gone is checked here because entries of a destroyed target stay listed until the next purge.
  return std::any_of(S().calls.begin(), S().calls.end(), [&](const PendingCall& c) {
    return c.key == &behaviour && c.method == methodName && !Gone(c);
  });
}

bool IsInvoking(const Behaviour& behaviour) {
  return std::any_of(S().calls.begin(), S().calls.end(),
                     [&](const PendingCall& c) { return c.key == &behaviour && !Gone(c); });
}

}  // namespace engine
