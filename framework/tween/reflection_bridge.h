#pragma once
// A property bridge to any float (or double) field or property of a component, found by name
// through the reflection registry. Offered beside the fixed property table; clip set-up does
// not make it.
//
// Lookup: a property first ("m_" dropped, then the name as given, with its first letter in
// upper case, then in lower case), else a field of exactly the given name. A member of
// another kind is found but never read as a float: IsLegal fails with a logged error.

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "framework/tween/property_bridge.h"

namespace Ondrel::Code {

class ReflectionBridge : public PropertyBridgeOf<engine::Component> {
 public:
  explicit ReflectionBridge(std::string fieldName) : PropertyBridgeOf(0), _filedName(std::move(fieldName)) {}

  // Errors (a missing or unregistered target) are logged as "Init Failed With Exception ...".
  void Init(const TweenClipCurve& curve, engine::Object* target) override;
  // Also a trial write of the value just read; a failure is logged as
  // "Bridge Legal Check Failed with exception ..." and gives false.
  bool IsLegal() const override;
  // Throw std::runtime_error when no member was found or it is not a float.
  float Value() const override;
  void Value(float value) override;

  // The property for `name` by the lookup rules above, or null.
  static const engine::Member* FindProperty(const engine::TypeInfo& type, const std::string& name);

 private:
  void* Instance() const;

  std::string _filedName;
  const engine::Member* _fieldInfo = nullptr;
  const engine::Member* _propertyInfo = nullptr;
  std::optional<engine::FloatAccessor> m_accessor;  // set when the member found is a float
  std::string m_notFloat;                           // why the member found cannot be used
  engine::Instance m_instance;
};

}  // namespace Ondrel::Code
