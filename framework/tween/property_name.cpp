/*
 * Defines the fixed set of animatable property names and finds one by its text. Find walks the
 * list that GetAll builds on its first call and returns the address of the static instance, which
 * the bridge maker table uses as its key. A new name therefore needs its declaration, its
 * definition here and an entry in GetAll's list; without the last, Find never returns it.
 */
#include "framework/tween/property_name.h"

#include <functional>

namespace Ondrel::Code {

// These strings are compared with the property name stored in a clip curve, so changing one stops
// curves that carry the old text from matching.
const PropertyName PropertyName::AnchoredPositionX("m_AnchoredPosition.x");
const PropertyName PropertyName::AnchoredPositionY("m_AnchoredPosition.y");
const PropertyName PropertyName::LocalScaleX("m_LocalScale.x");
const PropertyName PropertyName::LocalScaleY("m_LocalScale.y");
const PropertyName PropertyName::LocalScaleZ("m_LocalScale.z");
// The built-in maker table sends these three to LocalEulerAngle, which applies them together as
// one rotation.
const PropertyName PropertyName::LocalRotateX("localEulerAnglesRaw.x");
const PropertyName PropertyName::LocalRotateY("localEulerAnglesRaw.y");
const PropertyName PropertyName::LocalRotateZ("localEulerAnglesRaw.z");
const PropertyName PropertyName::ColorR("m_Color.r");
const PropertyName PropertyName::ColorG("m_Color.g");
const PropertyName PropertyName::ColorB("m_Color.b");
const PropertyName PropertyName::ColorA("m_Color.a");
const PropertyName PropertyName::Alpha("m_Alpha");
const PropertyName PropertyName::SizeDeltaX("m_SizeDelta.x");
const PropertyName PropertyName::SizeDeltaY("m_SizeDelta.y");
const PropertyName PropertyName::AnchorMinX("m_AnchorMin.x");
const PropertyName PropertyName::AnchorMinY("m_AnchorMin.y");
const PropertyName PropertyName::AnchorMaxX("m_AnchorMax.x");
const PropertyName PropertyName::AnchorMaxY("m_AnchorMax.y");
const PropertyName PropertyName::PivotX("m_Pivot.x");
const PropertyName PropertyName::PivotY("m_Pivot.y");
const PropertyName PropertyName::LocalPositionX("m_LocalPosition.x");
const PropertyName PropertyName::LocalPositionY("m_LocalPosition.y");
const PropertyName PropertyName::LocalPositionZ("m_LocalPosition.z");
const PropertyName PropertyName::SceneObjectActive("m_IsActive");
const PropertyName PropertyName::ComponentEnable("m_Enabled");
const PropertyName PropertyName::Other("");

// Stays empty until GetAll fills it, so read it through GetAll.
std::vector<const PropertyName*> PropertyName::_cache;

std::span<const PropertyName* const> PropertyName::GetAll() {
  // C++ cannot enumerate static members, so the declaration order is written out once here.
  static const bool built = [] {
    // The initialiser of a local static runs once, even when several threads make the first call
    // together. The vector is not changed afterwards, so spans handed out earlier stay valid.
    _cache = {&AnchoredPositionX, &AnchoredPositionY, &LocalScaleX,    &LocalScaleY,    &LocalScaleZ,
              &LocalRotateX,      &LocalRotateY,      &LocalRotateZ,   &ColorR,         &ColorG,
              &ColorB,            &ColorA,            &Alpha,          &SizeDeltaX,     &SizeDeltaY,
              &AnchorMinX,        &AnchorMinY,        &AnchorMaxX,     &AnchorMaxY,     &PivotX,
              &PivotY,            &LocalPositionX,    &LocalPositionY, &LocalPositionZ, &SceneObjectActive,
              &ComponentEnable,   &Other};
    return true;
  }();
  (void)built;
  return _cache;
}

// A linear scan in declaration order. The result points to a static instance, so callers do not
// own it and may compare it by address.
const PropertyName* PropertyName::Find(std::string_view name) {
  for (const PropertyName* entry : GetAll())
    if (entry->Name == name) return entry;
  return nullptr;
}

// Hashes the text and not the address, in line with operator==, so equal names give equal hashes.
size_t PropertyName::GetHashCode() const { return Name.empty() ? 0 : std::hash<std::string>{}(Name); }

}  // namespace Ondrel::Code
