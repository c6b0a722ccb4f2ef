/*
 * Keeps the process-wide table of registered types and uses it to read, write and call object
 * members by name. Registration stores each description once and indexes it by name and by C++
 * type; lookups first make sure the engine's own types are registered, then search under the
 * registry's mutex. Access by name finds the member or method on the type or its closest base,
 * moves the object pointer to the declaring type and runs the stored function, converting incoming
 * values first. Unknown names and failed conversions come back as a Failure, while the exact-kind
 * and float setters throw std::logic_error.
 */
#include "engine/core/reflection.h"

#include <cxxabi.h>

#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/reflection_builder.h"

namespace engine {
namespace {

// The mutex guards all the containers. `types` owns the descriptions and the maps hold plain
// pointers to them, which stay valid as the vector grows because each TypeInfo has its own heap
// allocation.
struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<TypeInfo>> types;
  // The transparent comparator lets FindType search with a string_view without building a string.
  std::map<std::string, const TypeInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, const TypeInfo*> byCpp;
  // Unregistered object classes resolved to their nearest registered ancestor.
  std::unordered_map<std::type_index, const TypeInfo*> nearest;
};

// Never destroyed: objects may be inspected from other static destructors.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

// Call this before locking the registry: RegisterType takes the same non-recursive mutex. Threads
// arriving during the first call wait until it has finished.
void EnsureEngineTypes() {
  static std::once_flag once;
  std::call_once(once, RegisterEngineTypes);
}

std::string Demangled(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free, which accepts
  // null after a failure.
  std::free(name);
  return out;
}

// Counts the type itself, so null gives 0, a type without a base 1 and its direct child 2.
// InstanceOf relies on null ranking below every real type.
int Depth(const TypeInfo* type) {
  int depth = 0;
  for (; type; type = type->Base()) ++depth;
  return depth;
}

std::string Qualified(const TypeInfo& type, std::string_view member) {
  return type.FullName() + "." + std::string(member);
}

}  // namespace

namespace detail {

// Every check runs before the first insertion, so a rejected type leaves the registry as it was.
const TypeInfo& RegisterType(std::unique_ptr<TypeInfo> type) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (type->FullName().empty()) ThrowRegistrationError(Demangled(type->CppType()), "empty type name");
  auto named = registry.byName.find(type->FullName());
  if (named != registry.byName.end())
    ThrowRegistrationError(type->FullName(), "name already taken by " + Demangled(named->second->CppType()));
  if (registry.byCpp.count(std::type_index(type->CppType())))
    ThrowRegistrationError(type->FullName(), Demangled(type->CppType()) + " registered twice");
  const TypeInfo* stored = type.get();
  registry.types.push_back(std::move(type));
  registry.byName.emplace(stored->FullName(), stored);
  registry.byCpp.emplace(std::type_index(stored->CppType()), stored);
  // The new type may be a closer ancestor for a class resolved earlier, or the first match for one
  // that had none.
  registry.nearest.clear();
  return *stored;
}

void ThrowRegistrationError(const std::string& typeName, const std::string& problem) {
  throw std::logic_error("reflection: type '" + typeName + "': " + problem);
}

}  // namespace detail

// Conversion comes first, so a value that doesn't fit never reaches the setter. Only exceptions
// derived from std::exception become a Failure; others propagate.
Status Member::Set(void* instance, const Value& value) const {
  if (!m_set) return Failure{Qualified(*m_declaring, m_name) + " is read-only"};
  Outcome<Value> converted = ConvertValue(value, m_type);
  if (!converted) return Failure{Qualified(*m_declaring, m_name) + ": " + converted.Error()};
  try {
    m_set(instance, *converted);
  } catch (const std::exception& e) {
    return Failure{Qualified(*m_declaring, m_name) + ": " + e.what()};
  }
  return {};
}

void Member::SetExact(void* instance, const Value& value) const {
  if (!m_set) throw std::logic_error("reflection: " + Qualified(*m_declaring, m_name) + " is read-only");
  if (value.Kind() != m_type.kind)
    throw std::logic_error("reflection: " + Qualified(*m_declaring, m_name) + " is " + m_type.Name() + ", given " +
                           ValueKindName(value.Kind()));
  m_set(instance, value);
}

void Member::SetText(void* instance, std::string_view text) const {
  // A missing text setter has two causes, and the inner test picks the message: read-only, or not
  // a String.
  if (!m_setText) {
    if (!m_set) throw std::logic_error("reflection: " + Qualified(*m_declaring, m_name) + " is read-only");
    throw std::logic_error("reflection: " + Qualified(*m_declaring, m_name) + " is " + m_type.Name() + ", not String");
  }
  m_setText(instance, text);
}

Outcome<Value> Method::Invoke(void* instance, std::span<const Value> args) const {
  if (args.size() != m_parameters.size())
    return Failure{Qualified(*m_declaring, m_name) + ": takes " + std::to_string(m_parameters.size()) +
                      " argument" + (m_parameters.size() == 1 ? "" : "s") + ", given " + std::to_string(args.size())};
  // All arguments are converted before the call, so a bad one means the method never runs.
  // Messages count from 1: a failure at i = 0 reads "argument 1".
  std::vector<Value> converted;
  converted.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    Outcome<Value> arg = ConvertValue(args[i], m_parameters[i]);
    if (!arg) return Failure{Qualified(*m_declaring, m_name) + ": argument " + std::to_string(i + 1) + ": " + arg.Error()};
    converted.push_back(std::move(*arg));
  }
  return m_invoke(instance, converted);
}

bool TypeInfo::IsAssignableTo(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    if (t == &other) return true;
  return false;
}

std::vector<const Member*> TypeInfo::AllMembers() const {
  std::vector<const Member*> out = m_base ? m_base->AllMembers() : std::vector<const Member*>{};
  for (const Member& m : m_members) {
    // A redeclared name replaces the inherited entry and takes its place among the own members:
    // base {hp, armor} with own {hp, speed} gives armor, own hp, speed.
    std::erase_if(out, [&](const Member* inherited) { return inherited->Name() == m.Name(); });
    out.push_back(&m);
  }
  return out;
}

const Member* TypeInfo::FindMember(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    for (const Member& m : t->m_members)
      if (m.Name() == name) return &m;
  return nullptr;
}

// Matches by name alone, so a derived method hides a base one whatever its parameters.
const Method* TypeInfo::FindMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    for (const Method& m : t->m_methods)
      if (m.Name() == name) return &m;
  return nullptr;
}

const EnumEntry* TypeInfo::FindEnumEntry(std::string_view name) const {
  for (const EnumEntry& e : m_enumEntries)
    if (e.name == name) return &e;
  return nullptr;
}

// When several entries share a value, the first registered one is returned.
const EnumEntry* TypeInfo::FindEnumEntry(int64_t value) const {
  for (const EnumEntry& e : m_enumEntries)
    if (e.value == value) return &e;
  return nullptr;
}

void* TypeInfo::CastTo(void* instance, const TypeInfo& target) const {
  const TypeInfo* t = this;
  while (t != &target) {
    if (!t->m_base) throw std::logic_error("reflection: " + m_fullName + " is not a " + target.m_fullName);
    // Each step may shift the address, so the pointer has to pass through every base in turn
    // rather than be reinterpreted as the target.
    instance = t->m_toBase(instance);
    t = t->m_base;
  }
  return instance;
}

Outcome<Instance> InstanceOf(Object& object) {
  EnsureEngineTypes();
  Registry& registry = TheRegistry();
  std::type_index dynamic(typeid(object));
  const TypeInfo* type = nullptr;
  {
    std::lock_guard lock(registry.mutex);
    if (auto it = registry.byCpp.find(dynamic); it != registry.byCpp.end()) {
      type = it->second;
    } else if (auto near = registry.nearest.find(dynamic); near != registry.nearest.end()) {
      type = near->second;
    } else {
      // The deepest match is the nearest ancestor. The strict comparison keeps the earlier
      // registered type when two are equally deep.
      for (const auto& candidate : registry.types)
        if (candidate->IsInstance(object) && Depth(candidate.get()) > Depth(type)) type = candidate.get();
      // A null result is cached too, so an unmatched class isn't scanned again until another type
      // is registered.
      registry.nearest.emplace(dynamic, type);
    }
  }
  if (!type) return Failure{"no registered type for " + Demangled(typeid(object)) + " '" + object.Name() + "'"};
  return Instance{type->FromObject(object), type};
}

const TypeInfo* FindType(std::string_view fullName) {
  EnsureEngineTypes();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.byName.find(fullName);
  return it == registry.byName.end() ? nullptr : it->second;
}

const TypeInfo* FindType(const std::type_info& cppType) {
  EnsureEngineTypes();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.byCpp.find(std::type_index(cppType));
  return it == registry.byCpp.end() ? nullptr : it->second;
}

Outcome<const TypeInfo*> RequireType(std::string_view fullName) {
  if (const TypeInfo* type = FindType(fullName)) return type;
  return Failure{"unknown type '" + std::string(fullName) + "'"};
}

// Returns a snapshot in registration order; types registered later don't appear in it.
std::vector<const TypeInfo*> RegisteredTypes() {
  EnsureEngineTypes();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<const TypeInfo*> out;
  for (const auto& t : registry.types) out.push_back(t.get());
  return out;
}

Outcome<Value> GetMember(const Instance& instance, std::string_view name) {
  const Member* member = instance.type->FindMember(name);
  if (!member) return Failure{"unknown member '" + std::string(name) + "' on type " + instance.type->FullName()};
  // The stored getter expects a pointer to the declaring type, which may be a base at a different
  // address than the instance.
  return member->Get(instance.As(member->DeclaringType()));
}

Status SetMember(const Instance& instance, std::string_view name, const Value& value) {
  const Member* member = instance.type->FindMember(name);
  if (!member) return Failure{"unknown member '" + std::string(name) + "' on type " + instance.type->FullName()};
  return member->Set(instance.As(member->DeclaringType()), value);
}

Outcome<Value> InvokeMethod(const Instance& instance, std::string_view name, std::span<const Value> args) {
  const Method* method = instance.type->FindMethod(name);
  if (!method) return Failure{"unknown method '" + std::string(name) + "' on type " + instance.type->FullName()};
  return method->Invoke(instance.As(method->DeclaringType()), args);
}

void FloatAccessor::Set(void* instance, float value) const {
  if (!m_member->m_setFloat)
    throw std::logic_error("reflection: " + Qualified(*m_declaring, m_member->Name()) + " is read-only");
  // `instance` must be of the type the accessor was resolved for, since the cast to the declaring
  // type starts from there.
  m_member->m_setFloat(m_type->CastTo(instance, *m_declaring), value);
}

// A read-only float member still resolves; callers that write should test CanWrite first, because
// Set throws.
Outcome<FloatAccessor> ResolveFloat(const TypeInfo& type, std::string_view name) {
  const Member* member = type.FindMember(name);
  if (!member) return Failure{"unknown member '" + std::string(name) + "' on type " + type.FullName()};
  if (!member->IsFloat())
    return Failure{Qualified(member->DeclaringType(), name) + " is " + member->Type().Name() + ", not Float"};
  return FloatAccessor(*member, type);
}

}  // namespace engine
