/*
 * Lets the script start and steer engine tweens through managed delegates. A start call adapts the
 * delegates, wraps them in C++ callables that the tween keeps, and passes the tween to Track,
 * which stores it under a new id and returns that id. Later calls find the tween by id to query
 * it, set its callbacks or kill it. The table loses an entry when the tween's kill hook runs, and
 * an id without an entry resolves to a shared inactive tween.
 */
#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <stdexcept>
#include <unordered_map>

#include "engine/script/internal_call.h"
#include "engine/tween/tween.h"
#include "framework/tween/tween_bezier.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_delegates.h"

using engine::script::RegisterInternalCall;
using engine::script::ScriptDelegate;
using engine::script::Value;

namespace {

// Tweens the script started, by the id its Tweener carries; an entry goes when its tween does.
std::unordered_map<int, engine::Tween>& Running() {
  static auto* s_running = new std::unordered_map<int, engine::Tween>();
  return *s_running;
}

engine::Tween& Find(int id) {
  // Stands in for finished and unknown ids, so a script that still holds an old Tweener gets an
  // answer instead of an exception.
  static engine::Tween s_inactive;
  auto it = Running().find(id);
  return it == Running().end() ? s_inactive : it->second;
}

engine::Vector3 ToVector3(const Value& value) {
  const auto* boxed = std::get_if<engine::script::ManagedObject>(&value);
  if (boxed == nullptr || !*boxed) throw std::invalid_argument("tween getter returned no Vector3");
  // Unboxing yields a pointer into the managed object, so the vector is returned as a copy.
  return *static_cast<engine::Vector3*>(mono_object_unbox(boxed->Get()));
}

Value BoxVector3(const engine::Vector3& v) {
  const engine::script::Domain& domain = *HotFixMgr::Instance()->appdomain;
  auto type = domain.FindType("Ondrel.Engine.Vector3");
  if (!type) throw std::logic_error(type.Error());
  // Boxing takes a non-const pointer, hence the local copy.
  engine::Vector3 copy = v;
  return engine::script::ManagedObject::Hold(mono_value_box(domain.Raw(), type->Raw(), &copy), domain.Life());
}

int Track(engine::Tween tween) {
  static int s_nextId = 0;
  // Ids start at 1.
  int id = ++s_nextId;
  // The hook captures the id by value and looks the entry up again when it runs, so it does not
  // depend on where the map stores the tween.
  tween.OnKill([id] { Running().erase(id); });
  Running().emplace(id, tween);
  return id;
}

// The boxed end value's class decides what is tweened: a float or a Vector3, and anything else
// throws. The lambdas capture the adapted delegates by value, so they outlive this call together
// with the tween.
int32_t TweensTo(MonoObject* getter, MonoObject* setter, MonoObject* endValue, float duration) {
  return GuardEngineCall([&]() -> int32_t {
    ScriptDelegate get = AdaptScriptDelegate(getter);
    ScriptDelegate set = AdaptScriptDelegate(setter);
    if (!get || !set || endValue == nullptr) throw std::invalid_argument("tween without a getter, setter or end value");
    MonoClass* valueClass = mono_object_get_class(endValue);
    auto& tweens = engine::TweenManager::Global();
    // An exact class match: a boxed 5f takes this path, while a boxed double 5.0 is refused at the
    // end.
    if (valueClass == mono_get_single_class()) {
      float end = *static_cast<float*>(mono_object_unbox(endValue));
      return Track(tweens.To([get] { return std::get<float>(CallOrThrow(get)); },
                             [set](float v) { CallOrThrow(set, {v}); }, end, duration));
    }
    if (std::string(mono_class_get_name(valueClass)) == "Vector3") {
      engine::Vector3 end = *static_cast<engine::Vector3*>(mono_object_unbox(endValue));
      // The setter receives a newly boxed vector on each call, because a struct crosses to the
      // delegate as an object.
      return Track(tweens.To([get] { return ToVector3(CallOrThrow(get)); },
                             [set](engine::Vector3 v) { CallOrThrow(set, {BoxVector3(v)}); }, end, duration));
    }
    throw std::invalid_argument(std::string("tweens of ") + mono_class_get_name(valueClass) + " are not supported");
  });
}

MonoBoolean TweenerIsActive(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return Find(id).IsActive(); });
}

void TweenerOnComplete(int32_t id, MonoObject* callback) {
  GuardEngineCall([&] {
    ScriptDelegate done = AdaptScriptDelegate(callback);
    // A null callback is allowed and sets an empty TweenCallback.
    Find(id).OnComplete(done ? engine::TweenCallback([done] { CallOrThrow(done); }) : engine::TweenCallback());
  });
}

void TweenerSetEase(int32_t id, MonoObject* curve) {
  GuardEngineCall([&] {
    ScriptDelegate ease = AdaptScriptDelegate(curve);
    if (!ease) throw std::invalid_argument("tween ease curve is null");
    // The curve must return a float; a value of another type makes std::get throw
    // std::bad_variant_access when the tween evaluates it.
    Find(id).SetEase(engine::ProgressEaseFunction([ease](float t) { return std::get<float>(CallOrThrow(ease, {t})); }));
  });
}

// The bridges as the script listed them at the call: delegates arrive as three parallel arrays.
int32_t DOPropertyBridges(MonoArray* getters, MonoArray* setters, MonoArray* curves, float duration) {
  return GuardEngineCall([&]() -> int32_t {
    if (!getters || !setters || !curves) throw std::invalid_argument("DOPropertyBridges without its bridge list");
    uintptr_t count = mono_array_length(getters);
    // The loop indexes all three arrays by the getters' count, since entry i of each belongs to
    // bridge i. Three getters with two curves are refused here.
    if (mono_array_length(setters) != count || mono_array_length(curves) != count)
      throw std::invalid_argument("DOPropertyBridges: bridge arrays of different lengths");
    auto bridges = std::make_shared<Ondrel::Code::TweenBezier::BridgeList>();
    for (uintptr_t i = 0; i < count; ++i) {
      ScriptDelegate get = AdaptScriptDelegate(mono_array_get(getters, MonoObject*, i));
      ScriptDelegate set = AdaptScriptDelegate(mono_array_get(setters, MonoObject*, i));
      ScriptDelegate curve = AdaptScriptDelegate(mono_array_get(curves, MonoObject*, i));
      // Empty callbacks are the bridge's own: a missing getter reads 0, a missing curve skips it.
      bridges->push_back(std::make_shared<Ondrel::Code::TweenBezier::DynamicPropertyBridge>(
          get ? std::function<float()>([get] { return std::get<float>(CallOrThrow(get)); }) : nullptr,
          set ? std::function<void(float)>([set](float v) { CallOrThrow(set, {v}); }) : nullptr,
          curve ? Ondrel::Code::IPropertyBridge::CurveFunction(
                      [curve](float p) { return std::get<float>(CallOrThrow(curve, {p})); })
                : nullptr));
    }
    // All bridges run in a single tween, so the script gets one id and killing it stops them
    // together.
    return Track(Ondrel::Code::TweenBezier::DOPropertyBridges(std::move(bridges), duration));
  });
}

void TweenerKill(int32_t id) {
  GuardEngineCall([&] { Find(id).Kill(); });
}

}  // namespace

void RegisterTweenBindings() {
  RegisterInternalCall("Ondrel.Engine.Tweens::ToNative", reinterpret_cast<const void*>(&TweensTo));
  RegisterInternalCall("Ondrel.Engine.Tweener::IsActiveNative", reinterpret_cast<const void*>(&TweenerIsActive));
  RegisterInternalCall("Ondrel.Engine.Tweener::OnCompleteNative", reinterpret_cast<const void*>(&TweenerOnComplete));
  RegisterInternalCall("Ondrel.Engine.Tweener::SetEaseNative", reinterpret_cast<const void*>(&TweenerSetEase));
  RegisterInternalCall("Ondrel.Engine.Tweener::KillNative", reinterpret_cast<const void*>(&TweenerKill));
  RegisterInternalCall("TweenBezier::DOPropertyBridgesNative", reinterpret_cast<const void*>(&DOPropertyBridges));
}
