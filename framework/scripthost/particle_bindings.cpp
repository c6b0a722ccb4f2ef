/*
 * Exposes particle timers, the particle cache and manager, animation event triggers and screen
 * capture to the script as internal calls. Engine objects cross as int ids that ScriptObjects maps
 * back to pointers, with 0 standing for null; where the script needs to know the class, a kind
 * number goes out beside the id. Bound functions run their bodies inside GuardEngineCall, because
 * a C++ exception must not unwind through managed frames. RegisterParticleBindings has to run
 * before the script touches these classes: it binds the names and registers the delegate
 * signatures that AdaptScriptDelegate demands when a callback is handed over.
 */
#include <mono/metadata/object.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/render/camera.h"
#include "engine/script/internal_call.h"
#include "framework/resources/animation_event_trigger.h"
#include "framework/resources/particle_manager.h"
#include "framework/resources/screen_capture.h"
#include "framework/scripthost/delegate_registry.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_sprite.h"

using engine::script::RegisterInternalCall;
using engine::script::ScriptDelegate;
using engine::script::ToUtf8;

namespace {

ParticleTimer* Timer(int32_t id) { return ScriptObjects::Get<ParticleTimer>(id); }

// --- ParticleTimer

float TimerGet(int32_t id, int32_t which) {
  return GuardEngineCall([&]() -> float {
    const ParticleTimer* timer = Timer(id);
    switch (which) {
      case 0: return static_cast<float>(timer->id());
      case 1: return timer->LimitTime();
      case 2: return timer->m_runTime;
      case 3: return timer->isAlreadyCall ? 1.0f : 0.0f;
      default: throw std::invalid_argument("no particle timer field " + std::to_string(which));
    }
  });
}

void TimerSet(int32_t id, int32_t which, float value) {
  GuardEngineCall([&] {
    ParticleTimer* timer = Timer(id);
    switch (which) {
      case 0: timer->setId(static_cast<int32_t>(value)); break;
      case 1: timer->SetLimitTime(value); break;
      case 2: timer->m_runTime = value; break;
      case 3: timer->isAlreadyCall = value != 0; break;
      default: throw std::invalid_argument("no particle timer field " + std::to_string(which));
    }
  });
}

// Replaces the timer's finish callback, and a null delegate clears it.
void TimerSetCallback(int32_t id, MonoObject* callback) {
  GuardEngineCall([&] {
    ParticleTimer* timer = Timer(id);
    // Adapted before the timer is changed: a delegate with an unregistered signature throws here
    // and the previous callback stays in place.
    ScriptDelegate call = AdaptScriptDelegate(callback);
    if (!call) {
      timer->onFinishedCallBack = nullptr;
      return;
    }
    // The delegate is captured by value, so its hold on the managed object lasts as long as this
    // callback and ends when the callback is replaced or the timer goes. The timer is converted to
    // a script object at the moment it finishes, not when the callback is set.
    timer->onFinishedCallBack = [call](int32_t finishedId, ParticleTimer* finished) {
      CallOrThrow(call, {finishedId, ToScriptObject(finished)});
    };
  });
}

// --- ParticleCache, ParticleManager

void CacheAdd(int32_t id, int32_t timerId) {
  // Id 0 is turned into a null timer here, without a table lookup, so the cache itself decides
  // what adding null means. CacheRemove does the same.
  GuardEngineCall([&] { ParticleManager::instance().m_particleCache.Add(id, timerId == 0 ? nullptr : Timer(timerId)); });
}

// A result of null gives id 0 and kind 0, as HandToScript defines it.
int32_t CacheGet(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ParticleManager::instance().m_particleCache.Get(id), kind); });
}

void CacheRemove(int32_t timerId) {
  GuardEngineCall([&] { ParticleManager::instance().m_particleCache.Remove(timerId == 0 ? nullptr : Timer(timerId)); });
}

void CacheClear() {
  GuardEngineCall([] { ParticleManager::instance().m_particleCache.Clear(); });
}

int32_t ManagerGetRoot() {
  return GuardEngineCall([] { return ScriptObjects::Register(ParticleManager::instance().m_particleRoot.Get()); });
}

// MonoBoolean is a byte, hence the comparison with zero. When PlayParticle returns null, the
// script gets 0.
int32_t ManagerPlay(int32_t resId, float duration, MonoBoolean cache) {
  return GuardEngineCall(
      [&] { return ScriptObjects::Register(ParticleManager::instance().PlayParticle(resId, duration, cache != 0)); });
}

void ManagerClearCache() {
  GuardEngineCall([] { ParticleManager::instance().ClearCache(); });
}

// --- AnimationEventTrigger, EffPlayer

// The script's handlers by token, so the script can remove the very handler it added.
struct ScriptHandler {
  // Reads as null once the trigger is destroyed, which is how TriggerAdd and TriggerRemove
  // recognize an entry that has outlived it.
  engine::Ref<AnimationEventTrigger> trigger;
  // The very shared pointer that AddHandler received. A second wrapper around the same script
  // delegate would be a different pointer.
  AnimationEventTrigger::Handler handler;
};

std::unordered_map<int32_t, ScriptHandler>& ScriptHandlers() {
  // Never deleted, so the script delegates held in it are not released by static destructors at
  // exit, when the runtime may already be gone.
  static auto* handlers = new std::unordered_map<int32_t, ScriptHandler>();
  return *handlers;
}

// Adds a script handler to the trigger and returns the token that TriggerRemove takes. Each call
// wraps the delegate anew, so adding one delegate twice gives two tokens that are removed
// separately.
int32_t TriggerAdd(int32_t id, MonoObject* handler) {
  return GuardEngineCall([&] {
    auto* trigger = ScriptObjects::Get<AnimationEventTrigger>(id);
    ScriptDelegate call = AdaptScriptDelegate(handler);
    // Unlike the timer callback, where null means clear, a null handler is refused.
    if (!call) throw std::invalid_argument("aniEvent += null");
    auto native = std::make_shared<const std::function<void(const std::string&)>>(
        [call](const std::string& msg) { CallOrThrow(call, {msg}); });
    trigger->AddHandler(native);
    // Incremented before use, so the first token is 1.
    static int32_t s_nextToken = 0;
    auto& handlers = ScriptHandlers();
    // Entries whose trigger has been destroyed are swept on each add; otherwise the table would go
    // on holding their script delegates.
    std::erase_if(handlers, [](const auto& entry) { return entry.second.trigger == nullptr; });
    handlers[++s_nextToken] = {engine::Ref<AnimationEventTrigger>(trigger), std::move(native)};
    return s_nextToken;
  });
}

void TriggerRemove(int32_t token) {
  GuardEngineCall([&] {
    auto& handlers = ScriptHandlers();
    auto it = handlers.find(token);
    // A token that was removed already, or swept with its destroyed trigger, is ignored.
    if (it == handlers.end()) return;
    // With the trigger gone there is no list left to take the handler from, and only the entry is
    // erased.
    if (it->second.trigger) it->second.trigger->RemoveHandler(it->second.handler);
    handlers.erase(it);
  });
}

// Counts the trigger's own list and not ScriptHandlers, so handlers added from native code are
// included.
int32_t TriggerCount(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<AnimationEventTrigger>(id)->aniEvent.size()); });
}

void TriggerAniMsgStr(int32_t id, MonoString* msg) {
  GuardEngineCall([&] { ScriptObjects::Get<AnimationEventTrigger>(id)->AniMsgStr(ToUtf8(msg)); });
}

int32_t EffPlayerGetTrigger(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<EffPlayer>(id)->aniEventTrigger.Get(), kind); });
}

// --- ScreenCapture

void CaptureInit() {
  GuardEngineCall([] { ScreenCapture::Init(); });
}

int32_t CaptureCameraCount() {
  return GuardEngineCall([] { return static_cast<int32_t>(ScreenCapture::s_camList.size()); });
}

int32_t CaptureCameraAt(int32_t index, int32_t* kind) {
  return GuardEngineCall([&] {
    const auto& cameras = ScreenCapture::s_camList;
    // Negative values are tested before the cast to an unsigned type. With two cameras, indexes 0
    // and 1 pass, while 2 and -1 throw.
    if (index < 0 || static_cast<size_t>(index) >= cameras.size()) throw std::out_of_range("camera " + std::to_string(index));
    return HandToScript(cameras[static_cast<size_t>(index)].Get(), kind);
  });
}

int32_t CaptureTake(int32_t* kind) {
  return GuardEngineCall([&] { return HandTextureToScript(ScreenCapture::StartScreenCapture(), kind, true); });
}

}  // namespace

// Function pointers are passed as untyped addresses, so the compiler can't compare them with the
// managed declarations. A changed parameter or name here needs the same change on the script side.
void RegisterParticleBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  const Entry entries[] = {
      {"ParticleTimer::Get", reinterpret_cast<const void*>(&TimerGet)},
      {"ParticleTimer::Set", reinterpret_cast<const void*>(&TimerSet)},
      {"ParticleTimer::SetCallback", reinterpret_cast<const void*>(&TimerSetCallback)},
      {"ParticleCache::AddNative", reinterpret_cast<const void*>(&CacheAdd)},
      {"ParticleCache::GetNative", reinterpret_cast<const void*>(&CacheGet)},
      {"ParticleCache::RemoveNative", reinterpret_cast<const void*>(&CacheRemove)},
      {"ParticleCache::ClearNative", reinterpret_cast<const void*>(&CacheClear)},
      {"ParticleManager::GetRoot", reinterpret_cast<const void*>(&ManagerGetRoot)},
      {"ParticleManager::PlayNative", reinterpret_cast<const void*>(&ManagerPlay)},
      {"ParticleManager::ClearCacheNative", reinterpret_cast<const void*>(&ManagerClearCache)},
      {"AnimationEventTrigger::AddNative", reinterpret_cast<const void*>(&TriggerAdd)},
      {"AnimationEventTrigger::RemoveNative", reinterpret_cast<const void*>(&TriggerRemove)},
      {"AnimationEventTrigger::CountNative", reinterpret_cast<const void*>(&TriggerCount)},
      {"AnimationEventTrigger::AniMsgStrNative", reinterpret_cast<const void*>(&TriggerAniMsgStr)},
      {"EffPlayer::GetTrigger", reinterpret_cast<const void*>(&EffPlayerGetTrigger)},
      {"ScreenCapture::InitNative", reinterpret_cast<const void*>(&CaptureInit)},
      {"ScreenCapture::CameraCount", reinterpret_cast<const void*>(&CaptureCameraCount)},
      {"ScreenCapture::CameraAt", reinterpret_cast<const void*>(&CaptureCameraAt)},
      {"ScreenCapture::CaptureNative", reinterpret_cast<const void*>(&CaptureTake)},
  };
  for (const Entry& e : entries) RegisterInternalCall(e.name, e.fn);
  // The callbacks these classes take from the script.
  DelegateRegistry& delegates = DelegateRegistry::instance();
  // The first signature admits the trigger handlers and the second the timer's finish callback.
  // Without them AdaptScriptDelegate throws as soon as the script passes such a delegate, unless
  // they are registered elsewhere.
  delegates.RegisterMethodDelegate("(string)");
  delegates.RegisterMethodDelegate("(int, ParticleTimer)");
}
