/*
 * Drives a float property or field that is found by name at run time on a component. Init looks up
 * the member and resolves an accessor, and both Value overloads go through that accessor. Init
 * logs or records a failed lookup instead of throwing; Value throws for it later, and IsLegal
 * turns that into false.
 */
#include "framework/tween/reflection_bridge.h"

#include <cctype>
#include <exception>
#include <stdexcept>

#include "engine/log/log.h"

namespace Ondrel::Code {

namespace {

// Needs both the kind and the exact name to match; the first hit in AllMembers order wins.
const engine::Member* FindOfKind(const engine::TypeInfo& type, const std::string& name, engine::MemberKind kind) {
  if (name.empty()) return nullptr;
  for (const engine::Member* member : type.AllMembers())
    if (member->Kind() == kind && member->Name() == name) return member;
  return nullptr;
}

// The cast to unsigned char matters because the C case functions are undefined for negative char
// values.
std::string WithFirst(std::string name, int (*convert)(int)) {
  if (!name.empty()) name[0] = static_cast<char>(convert(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace

// For m_fontSize the candidates are fontSize, FontSize and fontSize again; the first that names a
// property wins.
const engine::Member* ReflectionBridge::FindProperty(const engine::TypeInfo& type, const std::string& name) {
  const std::string bare = name.starts_with("m_") ? name.substr(2) : name;
  for (const std::string& candidate : {bare, WithFirst(bare, ::toupper), WithFirst(bare, ::tolower)})
    if (const engine::Member* found = FindOfKind(type, candidate, engine::MemberKind::Property)) return found;
  return nullptr;
}

void ReflectionBridge::Init(const TweenClipCurve& curve, engine::Object* target) {
  PropertyBridgeOf::Init(curve, target);
  try {
    if (!Target) throw std::runtime_error("no component target for '" + _filedName + "'");
    auto instance = engine::InstanceOf(*Target.Get());
    if (!instance) throw std::runtime_error(instance.Error());
    m_instance = *instance;
    _propertyInfo = FindProperty(*m_instance.type, _filedName);
    // Fields are tried only when no property fits, and under the full name, with any m_ prefix
    // kept and no change of case.
    if (!_propertyInfo) _fieldInfo = FindOfKind(*m_instance.type, _filedName, engine::MemberKind::Field);
    const engine::Member* member = _propertyInfo ? _propertyInfo : _fieldInfo;
    if (!member) return;
    auto accessor = engine::ResolveFloat(*m_instance.type, member->Name());
    // The accessor is resolved by name alone, so the address check makes sure it belongs to the
    // member chosen above. Otherwise the message is kept for Value to throw.
    if (accessor && &accessor->GetMember() == member)
      m_accessor = *accessor;
    else
      m_notFloat = m_instance.type->FullName() + "." + member->Name() + " is " + member->Type().Name() + ", not a float";
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Init Failed With Exception ") + e.what());
  }
}

// The stored pointer is raw and does not track the component's lifetime, so the Live check has to
// come before each use.
void* ReflectionBridge::Instance() const {
  Live();  // throws once the component is destroyed
  return m_instance.ptr;
}

float ReflectionBridge::Value() const {
  if (!_propertyInfo && !_fieldInfo) throw std::runtime_error("Unable to get Value for " + _filedName);
  if (!m_accessor) throw std::runtime_error(m_notFloat);
  return m_accessor->Get(Instance());
}

void ReflectionBridge::Value(float value) {
  if (!_propertyInfo && !_fieldInfo) throw std::runtime_error("Unable to set Value of " + _filedName);
  if (!m_accessor) throw std::runtime_error(m_notFloat);
  m_accessor->Set(Instance(), value);
}

// Reads the value and writes the same one back, so a member that cannot be read or written is
// rejected before playback. The setter really runs during this check.
bool ReflectionBridge::IsLegal() const {
  if (!PropertyBridgeOf::IsLegal()) return false;
  try {
    const_cast<ReflectionBridge*>(this)->Value(Value());
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Bridge Legal Check Failed with exception ") + e.what());
    return false;
  }
}

}  // namespace Ondrel::Code
