#pragma once
// A tween clip: a small recorded animation (duration, frame rate, identifier and a list of
// curves), each curve naming an object below a root, a type on it (the scene object or one
// component type) and one float property, with the property's value over time.
//
// Clips are stored as JSON (".anim" entries of a bundle, loaded by the engine as JsonAsset;
// format in docs/formats.md, "Tween clip"). Immutable during playback.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/platform/outcome.h"
#include "engine/tween/animation_curve.h"

namespace Ondrel::Code {

class TweenClipCurve {
 public:
  std::string m_Name;  // display name; not used in playback
  std::string m_Path;  // "A/B" below the root; empty: the root itself
  std::string m_TypeAssemblyQualifiedName;  // full registered type name, e.g. "engine.Transform"
  std::string m_PropertyName;               // one of the PropertyName table's names
  engine::AnimationCurve m_Curve;           // value over time in seconds

  const std::string& Name() const { return m_Name; }
  const std::string& Path() const { return m_Path; }
  const std::string& PropertyName() const { return m_PropertyName; }
  const engine::AnimationCurve& Curve() const { return m_Curve; }
  // Null when the stored type name is empty or unknown.
  const engine::TypeInfo* TargetType() const { return _type; }
  // Also stores the type's full name (the empty text for null).
  void TargetType(const engine::TypeInfo* type);

  void OnBeforeSerialize() {}
  // Resolves the type from m_TypeAssemblyQualifiedName.
  void OnAfterDeserialize() { _type = DeserializeType(m_TypeAssemblyQualifiedName); }
  static const engine::TypeInfo* DeserializeType(std::string_view fullName);

  // The scene object (when the type is the scene-object type) or the component of the type
  // on the object at m_Path below root; null when any of these is missing.
  engine::Object* FindRefTarget(engine::Transform& root) const;

 private:
  const engine::TypeInfo* _type = nullptr;
};

class TweenClip {
 public:
  std::string m_ClipGuid;  // not used in playback
  float m_Duration = 0;    // seconds
  float m_FrameRate = 0;   // of the recording; not used in playback
  std::vector<TweenClipCurve> m_Curves;

  const std::string& ClipGuid() const { return m_ClipGuid; }
  float Duration() const { return m_Duration; }
  float FrameRate() const { return m_FrameRate; }
  const std::vector<TweenClipCurve>& Curves() const { return m_Curves; }

  // Parses the stored form and resolves every curve's type. Errors read
  // "<label>: curves[2].curve.keys[0].time: <problem>".
  [[nodiscard]] static engine::Outcome<TweenClip> FromJson(const nlohmann::json& document,
                                                           std::string_view label = "clip");
  // A clip from a loaded ".anim" asset (AssetKind::AnimationClip); the label is its path.
  [[nodiscard]] static engine::Outcome<TweenClip> FromAsset(const engine::Asset& asset);
  nlohmann::json ToJson() const;
};

// A marker component that recorded objects carry; no fields, no behaviour.
class TweenClipBinder : public engine::Component {};

}  // namespace Ondrel::Code
