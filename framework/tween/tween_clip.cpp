/*
 * Turns stored JSON into tween clips and back, and finds the object that a clip's curve animates.
 * Parsing stops at the first problem and returns it with the path of the faulty member, so a
 * caller gets either a whole clip or an error. A type name that cannot be resolved is not an
 * error: the curve loads with a null type and later finds no target. ToJson writes the same
 * members that FromJson reads.
 */
#include "framework/tween/tween_clip.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/animation_curve_json.h"

namespace Ondrel::Code {

// Sets pointer and name together, because ToJson stores only the name and a reload resolves the
// type from it.
void TweenClipCurve::TargetType(const engine::TypeInfo* type) {
  _type = type;
  m_TypeAssemblyQualifiedName = type ? type->FullName() : std::string();
}

const engine::TypeInfo* TweenClipCurve::DeserializeType(std::string_view fullName) {
  if (fullName.empty()) return nullptr;
  return engine::FindType(fullName);
}

engine::Object* TweenClipCurve::FindRefTarget(engine::Transform& root) const {
  if (!_type) return nullptr;
  // An empty path means the root itself, so no search is made for it.
  engine::Transform* at = m_Path.empty() ? &root : root.Find(m_Path);
  if (!at) return nullptr;
  engine::SceneObject* object = at->GetSceneObject();
  // The scene object is not one of its own components, so the loop below could not find it.
  if (_type == &engine::TypeOf<engine::SceneObject>()) return object;
  for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
    engine::Component* component = object->ComponentAt(i);
    // The first live match in component order wins, so with two components of a fitting type the
    // later one cannot be reached.
    if (component->IsAlive() && _type->IsInstance(*component)) return component;
  }
  return nullptr;
}

namespace {

using nlohmann::json;

// A member that must be a string when present; `fallback` when absent.
engine::Outcome<std::string> StringMember(const json& object, const char* name, const std::string& where,
                                          bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) return engine::Fail(where + ": no \"" + name + "\" member");
    return std::string();
  }
  // A member that is present but null is rejected as well; only leaving it out gives the empty
  // string.
  if (!it->is_string()) return engine::Fail(where + "." + name + ": expected a string, found " + it->type_name());
  return it->get<std::string>();
}

// A finite, non-negative number; 0 when absent and not required.
engine::Outcome<float> SecondsMember(const json& object, const char* name, const std::string& where,
                                     bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) return engine::Fail(where + ": no \"" + name + "\" member");
    return 0.0f;
  }
  if (!it->is_number()) return engine::Fail(where + "." + name + ": expected a number, found " + it->type_name());
  const double value = it->get<double>();
  const auto narrowed = static_cast<float>(value);
  // Finiteness is tested after narrowing, since 1e300 is a finite double but too large for a
  // float. The sign is tested on the double, since -1e-60 would narrow to -0 and pass as not
  // negative.
  if (!std::isfinite(narrowed) || value < 0)
    return engine::Fail(where + "." + name + ": expected a finite number >= 0, found " + it->dump());
  return narrowed;
}

// The name and path may be left out; the type, property and curve may not. An empty type or
// property string still counts as present.
engine::Outcome<TweenClipCurve> CurveFromJson(const json& entry, const std::string& where) {
  if (!entry.is_object()) return engine::Fail(where + ": expected an object, found " + entry.type_name());
  TweenClipCurve curve;
  auto name = StringMember(entry, "m_Name", where, false);
  if (!name) return engine::Fail(name.Error());
  auto path = StringMember(entry, "m_Path", where, false);
  if (!path) return engine::Fail(path.Error());
  auto type = StringMember(entry, "m_TypeAssemblyQualifiedName", where, true);
  if (!type) return engine::Fail(type.Error());
  auto property = StringMember(entry, "m_PropertyName", where, true);
  if (!property) return engine::Fail(property.Error());
  auto keys = entry.find("m_Curve");
  if (keys == entry.end()) return engine::Fail(where + ": no \"m_Curve\" member");
  auto values = engine::AnimationCurveFromJson(*keys, where + ".m_Curve");
  if (!values) return engine::Fail(values.Error());
  curve.m_Name = std::move(*name);
  curve.m_Path = std::move(*path);
  curve.m_TypeAssemblyQualifiedName = std::move(*type);
  curve.m_PropertyName = std::move(*property);
  curve.m_Curve = std::move(*values);
  // Has to follow the assignment of the type name, which it reads; without it the type stays null
  // and FindRefTarget finds nothing.
  curve.OnAfterDeserialize();
  return curve;
}

}  // namespace

engine::Outcome<TweenClip> TweenClip::FromJson(const json& document, std::string_view label) {
  const std::string where(label);
  if (!document.is_object()) return engine::Fail(where + ": expected an object, found " + document.type_name());
  TweenClip clip;
  auto guid = StringMember(document, "m_ClipGuid", where, false);
  if (!guid) return engine::Fail(guid.Error());
  auto duration = SecondsMember(document, "m_Duration", where, true);
  if (!duration) return engine::Fail(duration.Error());
  auto frameRate = SecondsMember(document, "m_FrameRate", where, false);
  if (!frameRate) return engine::Fail(frameRate.Error());
  auto curves = document.find("m_Curves");
  if (curves == document.end()) return engine::Fail(where + ": no \"m_Curves\" member");
  if (!curves->is_array()) return engine::Fail(where + ".m_Curves: expected an array, found " + curves->type_name());
  for (size_t i = 0; i < curves->size(); ++i) {
    // The index goes into the label, so a fault in the third curve of "clip" is reported under
    // "clip.m_Curves[2]".
    auto curve = CurveFromJson((*curves)[i], where + ".m_Curves[" + std::to_string(i) + "]");
    if (!curve) return engine::Fail(curve.Error());
    clip.m_Curves.push_back(std::move(*curve));
  }
  clip.m_ClipGuid = std::move(*guid);
  clip.m_Duration = *duration;
  clip.m_FrameRate = *frameRate;
  return clip;
}

engine::Outcome<TweenClip> TweenClip::FromAsset(const engine::Asset& asset) {
  const auto* data = dynamic_cast<const engine::JsonAsset*>(&asset);
  // Both tests are needed: the kind tells a clip from other assets, and the cast gives access to
  // the document.
  if (asset.Kind() != engine::AssetKind::AnimationClip || !data)
    return engine::Fail(asset.AssetPath() + ": not a tween clip asset (kind " +
                        std::string(engine::AssetKindName(asset.Kind())) + ")");
  return FromJson(data->Document(), asset.AssetPath());
}

// Floats widen to double in the JSON and narrow back to the same value, so a clip that was loaded
// survives the round trip unchanged.
json TweenClip::ToJson() const {
  json curves = json::array();
  for (const TweenClipCurve& curve : m_Curves) {
    curves.push_back({{"m_Name", curve.m_Name},
                      {"m_Path", curve.m_Path},
                      {"m_TypeAssemblyQualifiedName", curve.m_TypeAssemblyQualifiedName},
                      {"m_PropertyName", curve.m_PropertyName},
                      {"m_Curve", engine::AnimationCurveToJson(curve.m_Curve)}});
  }
  return {{"m_ClipGuid", m_ClipGuid}, {"m_Duration", m_Duration}, {"m_FrameRate", m_FrameRate}, {"m_Curves", curves}};
}

}  // namespace Ondrel::Code
