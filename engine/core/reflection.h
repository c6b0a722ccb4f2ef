#pragma once
// The reflection registry: one TypeInfo per registered type with its full name, factory, base
// type, named fields and properties (typed getters and setters) and named methods. Templates,
// the config object parser, tween clips, delayed calls by name and the script bridge all read
// this one table.
//
// A type registers itself with a short table next to it (reflection_builder.h):
//
//   const engine::TypeInfo& Reflect(engine::TypeTag<Health>) {   // declared in health.h
//     static const engine::TypeInfo& type = engine::TypeBuilder<Health>("Game.Health")
//         .Base<engine::Behaviour>()
//         .Field("hp", &Health::hp)
//         .Property("Armor", &Health::Armor, &Health::SetArmor)
//         .Method("Heal", &Health::Heal)
//         .Register();
//     return type;
//   }
//
// TypeOf<T>() registers T on first use. Lookup by name sees a type once something has used it
// or once the module's registration call has run: the engine's own types are registered by
// the first FindType; a module with types that data names by text (templates, clips) offers
// one call that the program makes at start (RegisterTypes<A, B, ...>()), because a static
// library drops a registrar object that nothing references.
//
// Thread safety: registration and lookup may run on any thread; TypeInfo is immutable once
// registered. Registered types live until the process ends.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/platform/outcome.h"
#include "engine/core/object.h"
#include "engine/core/reflection_value.h"

namespace engine {

template <class T>
struct TypeTag {};

// The registration of T: calls the Reflect(TypeTag<T>) that T's module declares (found by
// argument-dependent lookup, so it may live in T's own namespace).
template <class T>
const TypeInfo& TypeOf() {
  return Reflect(TypeTag<T>{});
}

// Calls TypeOf for each type: a module's explicit registration for lookup by name.
template <class... T>
void RegisterTypes() {
  (TypeOf<T>(), ...);
}

enum class TypeCategory : uint8_t {
  Object,  // derived from engine::Object; held by Ref<T>
  Record,  // plain class; held by value in a Value when copyable
  Enum,
};

enum class MemberKind : uint8_t { Field, Property };

class Member {
 public:
  const std::string& Name() const { return m_name; }
  MemberKind Kind() const { return m_kind; }
  const ValueType& Type() const { return m_type; }
  const TypeInfo& DeclaringType() const { return *m_declaring; }
  bool CanWrite() const { return static_cast<bool>(m_set); }
  // Float or Double members have the direct float path used by FloatAccessor.
  bool IsFloat() const { return static_cast<bool>(m_getFloat); }
  // Saved to templates and JSON; false for views of other members (euler angles, world pose).
  bool IsSerialized() const { return m_serialized && CanWrite(); }

  // `instance` points to an object of DeclaringType() (Instance::As gives one).
  Value Get(const void* instance) const { return m_get(instance); }
  // Converts `value` to the member's kind first; errors (also an exception from a setter)
  // name the type and member.
  Status Set(void* instance, const Value& value) const;

  // The fast path for loaders that already made a value of exactly Type().kind: no
  // conversion and no error text. Throws std::logic_error for another kind or a read-only
  // member; an exception from the setter propagates.
  void SetExact(void* instance, const Value& value) const;
  // String members: assigns the text itself, without building a Value. Throws
  // std::logic_error for another kind or a read-only member.
  void SetText(void* instance, std::string_view text) const;
  // For loaders that write fields directly: whether this is a writable field of the C++ type
  // V, and the field inside `instance` (an object of DeclaringType()), null for anything but
  // a writable field. Check HoldsField once, not per write: type_info comparison may compare names.
  template <class V>
  bool HoldsField() const {
    return m_fieldType != nullptr && *m_fieldType == typeid(V);
  }
  void* FieldAddress(void* instance) const { return m_address ? m_address(instance) : nullptr; }
  // The field lies at the same offset in every object of DeclaringType() (it is not reached
  // through a virtual base), so one FieldAddress serves for all of them.
  bool HasFixedOffset() const { return m_fixedOffset; }

 private:
  template <class>
  friend class TypeBuilder;
  friend class FloatAccessor;

  std::string m_name;
  MemberKind m_kind = MemberKind::Field;
  bool m_serialized = true;
  ValueType m_type;
  const TypeInfo* m_declaring = nullptr;
  std::function<Value(const void*)> m_get;
  std::function<void(void*, const Value&)> m_set;  // given a value already of m_type's kind
  std::function<void(void*, std::string_view)> m_setText;  // String members only
  std::function<void*(void*)> m_address;                    // writable fields only
  const std::type_info* m_fieldType = nullptr;              // with m_address
  bool m_fixedOffset = false;
  std::function<float(const void*)> m_getFloat;
  std::function<void(void*, float)> m_setFloat;
};

class Method {
 public:
  const std::string& Name() const { return m_name; }
  std::span<const ValueType> Parameters() const { return m_parameters; }
  // kind None for a method without a result.
  const ValueType& Result() const { return m_result; }
  const TypeInfo& DeclaringType() const { return *m_declaring; }

  // Converts each argument to its parameter's kind; a wrong count or kind is an error naming
  // the type, method and argument. Exceptions from the method itself propagate.
  Outcome<Value> Invoke(void* instance, std::span<const Value> args) const;

 private:
  template <class>
  friend class TypeBuilder;

  std::string m_name;
  std::vector<ValueType> m_parameters;
  ValueType m_result;
  const TypeInfo* m_declaring = nullptr;
  std::function<Value(void*, std::span<const Value>)> m_invoke;  // arguments already converted
};

struct EnumEntry {
  std::string name;
  int64_t value = 0;
};

class TypeInfo {
 public:
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // Dotted and namespace-qualified, e.g. "engine.Transform".
  const std::string& FullName() const { return m_fullName; }
  TypeCategory Category() const { return m_category; }
  const std::type_info& CppType() const { return *m_cppType; }
  const TypeInfo* Base() const { return m_base; }
  // This type or one of its bases.
  bool IsAssignableTo(const TypeInfo& other) const;
  template <class T>
  bool IsAssignableTo() const {
    return IsAssignableTo(TypeOf<T>());
  }

  // Own members in registration order.
  std::span<const Member> Members() const { return m_members; }
  // Base members first, then own ones.
  std::vector<const Member*> AllMembers() const;
  // Own members first, then the bases'; nullptr when none has that exact name.
  const Member* FindMember(std::string_view name) const;
  std::span<const Method> Methods() const { return m_methods; }
  const Method* FindMethod(std::string_view name) const;

  std::span<const EnumEntry> EnumEntries() const { return m_enumEntries; }
  const EnumEntry* FindEnumEntry(std::string_view name) const;
  const EnumEntry* FindEnumEntry(int64_t value) const;

  // Objects with a public default constructor; records that are also copyable.
  bool CanCreate() const { return m_createObject || m_newRecord; }
  // A new object of this type, or nullptr for a type without a factory.
  std::unique_ptr<Object> CreateObject() const { return m_createObject ? m_createObject() : nullptr; }

  // Object types: whether `object` is one of this type (derived ones included).
  bool IsInstance(const Object& object) const { return m_isInstance && m_isInstance(object); }
  // `object` as a pointer to this type; nullptr when it is not one.
  void* FromObject(Object& object) const { return m_fromObject ? m_fromObject(object) : nullptr; }
  // `instance` (a pointer to this type) as a pointer to the ancestor `target`.
  void* CastTo(void* instance, const TypeInfo& target) const;

 private:
  template <class>
  friend class TypeBuilder;
  template <class>
  friend class EnumBuilder;
  friend class RecordValue;

  TypeInfo() = default;

  std::string m_fullName;
  TypeCategory m_category = TypeCategory::Record;
  const std::type_info* m_cppType = nullptr;
  const TypeInfo* m_base = nullptr;
  void* (*m_toBase)(void*) = nullptr;
  std::vector<Member> m_members;
  std::vector<Method> m_methods;
  std::vector<EnumEntry> m_enumEntries;
  std::unique_ptr<Object> (*m_createObject)() = nullptr;
  bool (*m_isInstance)(const Object&) = nullptr;
  void* (*m_fromObject)(Object&) = nullptr;  // dynamic_cast to this type
  // Records: default construction, copy and destruction of a heap copy.
  void* (*m_newRecord)(const void* source) = nullptr;
  void (*m_deleteRecord)(void*) = nullptr;
};

// A pointer together with its registered type.
struct Instance {
  void* ptr = nullptr;
  const TypeInfo* type = nullptr;

  // The pointer adjusted to `target`, one of type's ancestors (or type itself).
  void* As(const TypeInfo& target) const { return type->CastTo(ptr, target); }
};

// The object's own registered type; an unregistered subclass resolves to its nearest
// registered ancestor. Error when no registered type matches.
Outcome<Instance> InstanceOf(Object& object);

// nullptr when no type of that name is registered.
const TypeInfo* FindType(std::string_view fullName);
// The registered type for a C++ type, or nullptr.
const TypeInfo* FindType(const std::type_info& cppType);
// Error "unknown type 'X'" when absent.
Outcome<const TypeInfo*> RequireType(std::string_view fullName);
std::vector<const TypeInfo*> RegisteredTypes();

// `record` as its registered type: for a polymorphic record its runtime type when that is
// registered (a table row seen through its base class), else its static type.
template <class T>
  requires(!std::is_base_of_v<Object, T> && !std::is_const_v<T>)
Instance InstanceOf(T& record) {
  if constexpr (std::is_polymorphic_v<T>) {
    if (const TypeInfo* dynamic = FindType(typeid(record))) return Instance{dynamic_cast<void*>(&record), dynamic};
  }
  return Instance{&record, &TypeOf<T>()};
}
// By-name access; errors name the type and member ("Game.Health.hp: ...").
Outcome<Value> GetMember(const Instance& instance, std::string_view name);
Status SetMember(const Instance& instance, std::string_view name, const Value& value);
Outcome<Value> InvokeMethod(const Instance& instance, std::string_view name, std::span<const Value> args = {});

// A float (or double) field or property resolved once for one type and reusable on every
// instance of that type (or a subclass): the path a tween takes every frame.
class FloatAccessor {
 public:
  // `instance` points to an object of the type the accessor was resolved for.
  float Get(void* instance) const { return m_member->m_getFloat(m_type->CastTo(instance, *m_declaring)); }
  // Throws std::logic_error for a read-only member (check CanWrite when resolving).
  void Set(void* instance, float value) const;
  bool CanWrite() const { return static_cast<bool>(m_member->m_setFloat); }
  const Member& GetMember() const { return *m_member; }

 private:
  friend Outcome<FloatAccessor> ResolveFloat(const TypeInfo& type, std::string_view name);
  FloatAccessor(const Member& member, const TypeInfo& type) : m_member(&member), m_type(&type), m_declaring(&member.DeclaringType()) {}

  const Member* m_member;
  const TypeInfo* m_type;
  const TypeInfo* m_declaring;
};

// Errors for an unknown member or one that is not Float or Double.
Outcome<FloatAccessor> ResolveFloat(const TypeInfo& type, std::string_view name);

// The engine's own types (Object, scene objects, components); the first FindType calls it.
void RegisterEngineTypes();

class SceneObject;
class Component;
class Behaviour;
class Transform;
const TypeInfo& Reflect(TypeTag<Object>);
const TypeInfo& Reflect(TypeTag<SceneObject>);
const TypeInfo& Reflect(TypeTag<Component>);
const TypeInfo& Reflect(TypeTag<Behaviour>);
const TypeInfo& Reflect(TypeTag<Transform>);

}  // namespace engine
