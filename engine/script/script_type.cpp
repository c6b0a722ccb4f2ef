/*
 * Finds managed methods and classes and calls them with native values. ScriptType::FindMethod
 * yields a ScriptMethod, whose Invoke checks the arguments, turns them into what Mono expects,
 * runs the method and converts the result back. Failures return as a CallResult instead of being
 * thrown. Mono's method and class pointers are valid only while their domain is loaded, so the
 * functions that use them ask the shared DomainLife first, then attach the thread and enter the
 * domain before running managed code.
 */
#include "engine/script/script_type.h"

#include <string_view>

#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/object.h>


#include "engine/script/domain_life.h"
#include "engine/script/internal_call.h"
#include "engine/script/managed_error.h"
#include "engine/script/runtime.h"

namespace engine::script {
namespace {

// Sizes the two stack arrays in Invoke. The error text there spells out 16, so change both
// together.
constexpr size_t MAX_ARGS = 16;

// Storage for one argument. Arrays of these live on the native stack during a call, which
// the collector scans, so the managed pointers in them stay valid.
union ArgSlot {
  // All members start at the same address, so a pointer to the slot serves as a pointer to
  // whichever one was written.
  MonoBoolean b;
  int32_t i4;
  int64_t i8;
  float r4;
  double r8;
  float xy[2];
};

// A C# struct named Vector2 laid out as two floats: what a native Vector2 crosses as.
bool IsVector2Struct(MonoClass* klass) {
  uint32_t align = 0;
  // The namespace is not compared, so a struct of this name from any namespace matches if it has 8
  // bytes; one made of two doubles has 16 and does not.
  return mono_class_is_valuetype(klass) && std::string_view(mono_class_get_name(klass)) == "Vector2" &&
         mono_class_value_size(klass, &align) == static_cast<int32_t>(2 * sizeof(float));
}

std::string TypeName(MonoType* type) {
  char* name = mono_type_get_name(type);
  std::string text = name;
  // Mono allocates the name for the caller, so it is copied first and then released with Mono's
  // own free.
  mono_free(name);
  return text;
}

// Generic instances are missing here because they can be either kind: List<int> is a reference,
// Nullable<int> a value. Marshal settles those by their class.
bool IsReferenceKind(int kind) {
  switch (kind) {
    case MONO_TYPE_STRING: case MONO_TYPE_CLASS: case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY: case MONO_TYPE_ARRAY:
      return true;
    default:
      return false;
  }
}

// Points *out at the argument as the runtime expects it for a parameter of this type, or
// returns false when the value does not fit the parameter.
bool Marshal(const Value& value, MonoType* type, MonoDomain* domain, ArgSlot& slot, void*& out) {
  // For ref and out parameters the runtime would expect the address of a variable to write to, and
  // a Value offers none.
  if (mono_type_is_byref(type)) return false;
  MonoClass* klass = mono_class_from_mono_type(type);
  int kind = mono_type_get_type(type);
  bool reference = IsReferenceKind(kind) ||
                   (kind == MONO_TYPE_GENERICINST && !mono_class_is_valuetype(klass));
  if (std::holds_alternative<std::monostate>(value)) {
    out = nullptr;
    // Null fits a reference parameter only; for an int it returns false, and Invoke reports
    // "argument 1 is null".
    return reference;
  }
  if (const auto* obj = std::get_if<ManagedObject>(&value)) {
    MonoObject* target = obj->Get();
    // An empty handle, or one whose domain has been unloaded, is treated like null.
    if (target == nullptr) {
      out = nullptr;
      return reference;
    }
    if (mono_object_isinst(target, klass) == nullptr) return false;
    // The runtime takes a reference argument as the object itself, but a struct argument as a
    // pointer to the data inside its box.
    out = reference ? static_cast<void*>(target) : mono_object_unbox(target);
    return true;
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (kind != MONO_TYPE_STRING && kind != MONO_TYPE_OBJECT) return false;
    out = mono_string_new_len(domain, text->data(), static_cast<unsigned>(text->size()));
    return true;
  }
  if (const auto* v = std::get_if<Vector2>(&value)) {
    // An object parameter is refused as well, since a native vector does not say which managed
    // class to box it as.
    if (kind != MONO_TYPE_VALUETYPE || !IsVector2Struct(klass)) return false;
    slot.xy[0] = v->x;
    slot.xy[1] = v->y;
    out = &slot;
    return true;
  }
  // Each primitive needs a branch here: if none matches, boxAs stays null when mono_value_box is
  // called. A type added to Value must be handled here or return earlier.
  if (kind == MONO_TYPE_OBJECT) {
    // Box the primitive as its natural managed type.
    MonoClass* boxAs = nullptr;
    if (auto* b = std::get_if<bool>(&value)) { slot.b = *b; boxAs = mono_get_boolean_class(); }
    else if (auto* i = std::get_if<int32_t>(&value)) { slot.i4 = *i; boxAs = mono_get_int32_class(); }
    else if (auto* l = std::get_if<int64_t>(&value)) { slot.i8 = *l; boxAs = mono_get_int64_class(); }
    else if (auto* f = std::get_if<float>(&value)) { slot.r4 = *f; boxAs = mono_get_single_class(); }
    else if (auto* d = std::get_if<double>(&value)) { slot.r8 = *d; boxAs = mono_get_double_class(); }
    out = mono_value_box(domain, boxAs, &slot);
    return true;
  }
  out = &slot;
  // From here on an enum parameter is treated as an int32, so it accepts a native int32 and
  // refuses an int64.
  if (kind == MONO_TYPE_VALUETYPE && mono_class_is_enum(klass)) kind = MONO_TYPE_I4;
  switch (kind) {
    case MONO_TYPE_BOOLEAN:
      if (auto* b = std::get_if<bool>(&value)) { slot.b = *b; return true; }
      return false;
    case MONO_TYPE_I4:
      if (auto* i = std::get_if<int32_t>(&value)) { slot.i4 = *i; return true; }
      return false;
    case MONO_TYPE_I8:
      if (auto* l = std::get_if<int64_t>(&value)) { slot.i8 = *l; return true; }
      // Widening keeps the value, so an int32 fits a long parameter and, below, a float fits a
      // double. The opposite directions are refused.
      if (auto* i = std::get_if<int32_t>(&value)) { slot.i8 = *i; return true; }
      return false;
    case MONO_TYPE_R4:
      if (auto* f = std::get_if<float>(&value)) { slot.r4 = *f; return true; }
      return false;
    case MONO_TYPE_R8:
      if (auto* d = std::get_if<double>(&value)) { slot.r8 = *d; return true; }
      if (auto* f = std::get_if<float>(&value)) { slot.r8 = *f; return true; }
      return false;
    default:
      return false;
  }
}

Value Unmarshal(MonoObject* result, MonoType* returnType, const std::shared_ptr<const DomainLife>& life) {
  int kind = mono_type_get_type(returnType);
  // A void method and a null reference look the same to the caller: both give monostate.
  if (kind == MONO_TYPE_VOID || result == nullptr) return std::monostate{};
  switch (kind) {
    // mono_runtime_invoke returns value types boxed, so primitives are read out of the box.
    case MONO_TYPE_BOOLEAN: return *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
    case MONO_TYPE_I4: return *static_cast<int32_t*>(mono_object_unbox(result));
    case MONO_TYPE_I8: return *static_cast<int64_t*>(mono_object_unbox(result));
    case MONO_TYPE_R4: return *static_cast<float*>(mono_object_unbox(result));
    case MONO_TYPE_R8: return *static_cast<double*>(mono_object_unbox(result));
    case MONO_TYPE_STRING: return ToUtf8(reinterpret_cast<MonoString*>(result));
    case MONO_TYPE_VALUETYPE:
      if (IsVector2Struct(mono_class_from_mono_type(returnType))) {
        const auto* xy = static_cast<const float*>(mono_object_unbox(result));
        return Vector2{xy[0], xy[1]};
      }
      // Other structs stay boxed behind a handle. So do enums: an enum can be passed as an int32
      // but does not come back as one.
      return ManagedObject::Hold(result, life);
    default:
      return ManagedObject::Hold(result, life);
  }
}

ScriptError BadArguments(std::string message) {
  return ScriptError{ScriptError::Kind::BadArguments, {}, std::move(message), {}};
}

}  // namespace

// method must not be null, as its signature is read at once. The constructor also decides whether
// calls can take the thunk path, which is open only to static void methods with no parameter or a
// single bool.
ScriptMethod::ScriptMethod(MonoMethod* method, std::shared_ptr<const DomainLife> domain)
    : m_method(method), m_domain(std::move(domain)) {
  MonoMethodSignature* sig = mono_method_signature(method);
  m_paramCount = mono_signature_get_param_count(sig);
  if (!IsStatic() || mono_type_get_type(mono_signature_get_return_type(sig)) != MONO_TYPE_VOID) return;
  void* iter = nullptr;
  uint32_t count = m_paramCount;
  if (count == 0) {
    m_fast = FastShape::Void;
  } else if (count == 1) {
    MonoType* param = mono_signature_get_params(sig, &iter);
    // A ref bool is excluded because the thunk is called with the bool by value.
    if (!mono_type_is_byref(param) && mono_type_get_type(param) == MONO_TYPE_BOOLEAN) m_fast = FastShape::Bool;
  }
}

bool ScriptMethod::IsStatic() const {
  return m_method != nullptr && (mono_method_get_flags(m_method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
}

int ScriptMethod::ParameterCount() const { return static_cast<int>(m_paramCount); }

std::string ScriptMethod::FullName() const {
  if (m_method == nullptr) return "(no method)";
  // The name lives in metadata that goes away with the domain, so a fixed text stands in for it
  // after an unload.
  if (!m_domain->Alive()) return "(method of an unloaded domain)";
  char* name = mono_method_full_name(m_method, true);
  std::string text = name;
  mono_free(name);
  return text;
}

// The returned pointer carries no life check of its own: the caller must stop using it once the
// domain unloads. It is null for an empty method or an unloaded domain.
void* ScriptMethod::UnmanagedThunk() const {
  if (m_method == nullptr || !m_domain->Alive()) return nullptr;
  AttachCurrentThread();
  m_domain->Enter();
  return mono_method_get_unmanaged_thunk(m_method);
}

CallResult ScriptMethod::Invoke(const ManagedObject& self, std::span<const Value> args) const {
  if (m_method == nullptr) return ScriptError{ScriptError::Kind::MissingMember, {}, "call of a missing method", {}};
  if (!m_domain->Alive()) return BadArguments("call into an unloaded script domain");
  AttachCurrentThread();
  m_domain->Enter();
  // Checked before either path, so that args[0] and args[i] below stay within the span.
  if (args.size() != m_paramCount) {
    return BadArguments(FullName() + ": " + std::to_string(args.size()) + " arguments given, " +
                        std::to_string(m_paramCount) + " expected");
  }

  // The frame hooks' shapes skip the generic invoke and its argument boxing.
  MonoException* thrown = nullptr;
  if (m_fast == FastShape::Void) {
    // The thunk is created on the first call and kept for later ones. It takes the method's own
    // parameters plus a trailing exception pointer, so the cast has to match the shape exactly.
    if (m_thunk == nullptr) m_thunk = mono_method_get_unmanaged_thunk(m_method);
    reinterpret_cast<void (*)(MonoException**)>(m_thunk)(&thrown);
    if (thrown != nullptr) return ErrorFromException(reinterpret_cast<MonoObject*>(thrown));
    return Value{};
  }
  // A value of another type falls through to the generic path, whose marshalling produces the
  // error message.
  if (m_fast == FastShape::Bool && std::holds_alternative<bool>(args[0])) {
    if (m_thunk == nullptr) m_thunk = mono_method_get_unmanaged_thunk(m_method);
    reinterpret_cast<void (*)(MonoBoolean, MonoException**)>(m_thunk)(std::get<bool>(args[0]), &thrown);
    if (thrown != nullptr) return ErrorFromException(reinterpret_cast<MonoObject*>(thrown));
    return Value{};
  }

  uint32_t count = m_paramCount;
  if (count > MAX_ARGS) return BadArguments(FullName() + ": more than 16 parameters");
  MonoMethodSignature* sig = mono_method_signature(m_method);
  ArgSlot slots[MAX_ARGS];
  // Strings and boxes created for earlier arguments are referenced only from this array while
  // later ones allocate, so it has to stay on the scanned stack.
  void* pointers[MAX_ARGS] = {};
  void* iter = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    // iter steps through the signature once per pass, which keeps param in line with args[i].
    MonoType* param = mono_signature_get_params(sig, &iter);
    if (!Marshal(args[i], param, m_domain->Raw(), slots[i], pointers[i])) {
      return BadArguments(FullName() + ": argument " + std::to_string(i + 1) + " is " + DescribeValue(args[i]) +
                          ", expected " + TypeName(param));
    }
  }
  // Stays null for static methods, whose self is ignored. The receiver is checked after the
  // arguments, so a bad argument is reported first.
  void* target = nullptr;
  if (!IsStatic()) {
    MonoObject* obj = self.Get();
    MonoClass* owner = mono_method_get_class(m_method);
    if (obj == nullptr || mono_object_isinst(obj, owner) == nullptr) {
      return BadArguments(FullName() + ": instance is " + (obj ? self.ClassName() : std::string("null")));
    }
    // A struct's method works on the data inside the box, so its changes remain in the held
    // object.
    target = mono_class_is_valuetype(owner) ? mono_object_unbox(obj) : obj;
  }
  MonoObject* exc = nullptr;
  MonoObject* result = mono_runtime_invoke(m_method, target, count ? pointers : nullptr, &exc);
  // Passing exc makes the runtime hand the exception back here; the result means nothing when it
  // is set, so it is tested first.
  if (exc != nullptr) return ErrorFromException(exc);
  return Unmarshal(result, mono_signature_get_return_type(sig), m_domain);
}

std::string ScriptType::FullName() const {
  if (m_class == nullptr || !m_domain->Alive()) return {};
  return ClassFullName(m_class);
}

ScriptMethod ScriptType::FindMethod(std::string_view name, int paramCount) const {
  if (m_class == nullptr || !m_domain->Alive()) return {};
  AttachCurrentThread();
  // Mono wants a terminated string, which a string_view does not promise.
  std::string key(name);
  // Starts at the class itself, so its own method wins over an inherited one with the same name
  // and count. Without a match the result is an empty method, and invoking that reports
  // MissingMember.
  for (MonoClass* klass = m_class; klass != nullptr; klass = mono_class_get_parent(klass)) {
    if (MonoMethod* method = mono_class_get_method_from_name(klass, key.c_str(), paramCount)) {
      return ScriptMethod(method, m_domain);
    }
  }
  return {};
}

CallResult ScriptType::New() const {
  if (m_class == nullptr) return ScriptError{ScriptError::Kind::MissingMember, {}, "instance of a missing class", {}};
  if (!m_domain->Alive()) return BadArguments("instance of a class of an unloaded script domain");
  AttachCurrentThread();
  m_domain->Enter();
  // C# marks static classes as abstract too, so this check also stops them.
  if (mono_class_is_valuetype(m_class) || (mono_class_get_flags(m_class) & MONO_TYPE_ATTR_ABSTRACT) != 0) {
    return BadArguments(FullName() + " cannot be instantiated");
  }
  // Only the class's own constructor: an inherited one would leave its fields unset.
  MonoMethod* ctor = mono_class_get_method_from_name(m_class, ".ctor", 0);
  if (ctor == nullptr) return BadArguments(FullName() + " has no parameterless constructor");
  // This only allocates zeroed fields; the constructor has to be invoked separately.
  MonoObject* obj = mono_object_new(m_domain->Raw(), m_class);
  // Held before the constructor runs, so a collection inside it cannot take the object.
  ManagedObject held = ManagedObject::Hold(obj, m_domain);
  MonoObject* exc = nullptr;
  mono_runtime_invoke(ctor, obj, nullptr, &exc);
  // On an exception held goes out of scope, so a half-built object never reaches the caller.
  if (exc != nullptr) return ErrorFromException(exc);
  return Value{held};
}

}  // namespace engine::script
