/*
 * Answers script queries about tween clips: length, number of curves, a curve's property name and
 * its value at a time. Calls name a clip by its asset id, and the curve calls add an index. The
 * lookup parses the asset on first use and keeps the result in a process-wide cache, so later
 * calls skip the parse. The registration function has to run before scripts can reach these entry
 * points.
 */
#include <mono/metadata/object.h>

#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/script/internal_call.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/tween/tween_clip.h"

using engine::script::RegisterInternalCall;
using Ondrel::Code::TweenClip;

namespace {

// Clips parsed from their assets once; assets live for the process, so ids stay valid.
const TweenClip& ClipOf(int32_t id) {
  // Allocated once and never deleted, so no destructor runs at exit. Returned references survive
  // later inserts, since a rehash moves neither the map's nodes nor the clips behind the pointers.
  static auto* s_clips = new std::unordered_map<int32_t, std::shared_ptr<const TweenClip>>();
  auto it = s_clips->find(id);
  if (it != s_clips->end()) return *it->second;
  auto clip = TweenClip::FromAsset(*ScriptObjects::Get<engine::Asset>(id));
  // Throws before emplace, so a failed parse is not cached and the next call tries again.
  if (!clip) throw std::invalid_argument(clip.Error());
  return *s_clips->emplace(id, std::make_shared<const TweenClip>(std::move(clip).Value())).first->second;
}

const Ondrel::Code::TweenClipCurve& CurveOf(int32_t id, int32_t index) {
  const TweenClip& clip = ClipOf(id);
  // With two curves, 0 and 1 pass, while 2 throws "tween clip curve 2 of 2".
  if (index < 0 || static_cast<size_t>(index) >= clip.Curves().size())
    throw std::out_of_range("tween clip curve " + std::to_string(index) + " of " + std::to_string(clip.Curves().size()));
  return clip.Curves()[static_cast<size_t>(index)];
}

float Duration(int32_t id) {
  return GuardEngineCall([&] { return ClipOf(id).Duration(); });
}

int32_t CurveCount(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ClipOf(id).Curves().size()); });
}

MonoString* PropertyName(int32_t id, int32_t index) {
  return GuardEngineCall([&] { return engine::script::NewManagedString(CurveOf(id, index).PropertyName()); });
}

float Evaluate(int32_t id, int32_t index, float time) {
  return GuardEngineCall([&] { return CurveOf(id, index).Curve().Evaluate(time); });
}

}  // namespace

void RegisterTweenClipBindings() {
  RegisterInternalCall("TweenClip::GetDuration", reinterpret_cast<const void*>(&Duration));
  RegisterInternalCall("TweenClip::GetCurveCount", reinterpret_cast<const void*>(&CurveCount));
  RegisterInternalCall("TweenClipCurve::GetPropertyName", reinterpret_cast<const void*>(&PropertyName));
  RegisterInternalCall("Ondrel.Engine.AnimationCurve::EvaluateNative", reinterpret_cast<const void*>(&Evaluate));
}
