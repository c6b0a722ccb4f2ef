/*
 * Turns C++ member pointers and callables into type-erased lambdas stored in a TypeInfo, so that
 * members and methods can be reached by name through a void pointer and reflected Values. A
 * builder owns the unfinished table, chained calls add to it, and Register gives it to the
 * registry, so Register has to be the last call. ValueTraits supplies both the declared type of a
 * member and the two conversions its lambdas use. The lambdas do not check kinds, ranges or
 * argument counts themselves; they depend on values having been converted to the declared type
 * first.
 */
#pragma once
// Registration tables: TypeBuilder<T> for objects and records, EnumBuilder<E> for enums, and
// ValueTraits<T>, the mapping between a C++ member type and a reflected Value. See
// reflection.h for the shape of a table.
//
// Member kinds: bool, every integer type, float, double, std::string, registered enums,
// Vector2/3/4, Quaternion, Color, Ref<T> of engine Objects, registered records held by
// value, and std::vector of any of these (not of vectors).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {

namespace detail {
// void means "not a Ref". ValueTraits tests for it with is_void_v, which lets one if constexpr
// chain sort all member types. ListElement follows the same scheme.
template <class T>
struct RefTarget {
  using type = void;
};
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <class T>
struct ListElement {
  using type = void;
};
template <class T, class A>
struct ListElement<std::vector<T, A>> {
  using type = T;
};

// Moves a finished table into the registry; throws std::logic_error for a name already taken
// by another C++ type.
const TypeInfo& RegisterType(std::unique_ptr<TypeInfo> type);
[[noreturn]] void ThrowRegistrationError(const std::string& typeName, const std::string& problem);

// Types that a Value is constructed from directly. Enums are not integral in C++, so they fall
// through to a branch of their own in ValueTraits.
template <class T>
inline constexpr bool IS_PLAIN_VALUE =
    std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
    std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>;

// Args keeps the references and const of the declared parameters, because ParameterType needs them
// to reject non-const references.
template <class R, class... A>
struct SignatureOf {
  using Result = R;
  using Args = std::tuple<A...>;
};
// A callable's call operator, whose first parameter is the instance.
template <class F>
struct CallOperatorSignature;
// Self is matched but left out of Args, so a lambda taking (Widget&, int) yields Args =
// tuple<int>, the same as a member function taking (int).
template <class R, class L, class Self, class... A>
struct CallOperatorSignature<R (L::*)(Self, A...) const> : SignatureOf<R, A...> {};
template <class R, class L, class Self, class... A>
struct CallOperatorSignature<R (L::*)(Self, A...)> : SignatureOf<R, A...> {};

// Signature of a method: a member function, or a callable taking T& first.
template <class M>
struct MethodSignature : CallOperatorSignature<decltype(&M::operator())> {};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...)> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) const> : SignatureOf<R, A...> {};
// noexcept is part of a function's type, so such member functions match neither of the two
// specializations above.
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) noexcept> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) const noexcept> : SignatureOf<R, A...> {};
}  // namespace detail

// Value <-> C++ for one member type. FromValue expects a value already converted to Type().
template <class T>
struct ValueTraits {
  using Target = typename detail::RefTarget<T>::type;
  using Element = typename detail::ListElement<T>::type;

  // Typed kinds store the address of TypeOf and do not call it. A class with a Ref to itself, such
  // as Widget in the test, can therefore be described while its own table is still being built.
  static ValueType Type() {
    if constexpr (detail::IS_PLAIN_VALUE<T>) {
      // The kind is read from a default-constructed Value, so the mapping from C++ type to kind is
      // not repeated here.
      return {Value(T{}).Kind()};
    } else if constexpr (!std::is_void_v<Target>) {
      return {ValueKind::Object, ValueKind::None, &TypeOf<Target>};
    } else if constexpr (!std::is_void_v<Element>) {
      static_assert(std::is_void_v<typename detail::ListElement<Element>::type>, "lists of lists are not reflected");
      ValueType element = ValueTraits<Element>::Type();
      // The element's kind and type function move up into the list's own descriptor:
      // std::vector<Ref<Widget>> gives List, Object and &TypeOf<Widget>. There is room for one
      // level only, hence the assertion above.
      return {ValueKind::List, element.kind, element.typeFn};
    } else if constexpr (std::is_enum_v<T>) {
      return {ValueKind::Enum, ValueKind::None, &TypeOf<T>};
    } else {
      static_assert(!std::is_base_of_v<Object, T>, "hold engine objects through Ref<T>");
      static_assert(std::is_class_v<T>, "unsupported member type");
      return {ValueKind::Record, ValueKind::None, &TypeOf<T>};
    }
  }

  // Lists are converted element by element through the element's own traits, so a vector of
  // records becomes a list of RecordValues.
  static Value ToValue(const T& v) {
    if constexpr (detail::IS_PLAIN_VALUE<T> || !std::is_void_v<Target>) {
      return Value(v);
    } else if constexpr (!std::is_void_v<Element>) {
      Value::List items;
      items.reserve(v.size());
      for (const auto& e : v) items.push_back(ValueTraits<Element>::ToValue(e));
      return Value(std::move(items));
    } else if constexpr (std::is_enum_v<T>) {
      // EnumBuilder::Entry casts to int64_t in the same way, so a member's value and its table
      // entry compare equal whatever the enum's underlying type.
      return Value(EnumValue{&TypeOf<T>(), static_cast<int64_t>(v)});
    } else {
      return Value(RecordValue(TypeOf<T>(), &v));
    }
  }

  // Apart from the Ref branch, the result of Get is dereferenced without a test, so the value must
  // already have the member's kind. bool comes first because it is an unsigned integral type and
  // would otherwise land in the uint64_t branch.
  static T FromValue(const Value& v) {
    if constexpr (std::is_same_v<T, bool>) {
      return *v.Get<bool>();
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      // The cast narrows silently: 1 << 40 stored into a 32-bit int would become 0. The range has
      // to be checked during the earlier conversion.
      return static_cast<T>(*v.Get<int64_t>());
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(*v.Get<uint64_t>());
    } else if constexpr (detail::IS_PLAIN_VALUE<T>) {
      return *v.Get<T>();
    } else if constexpr (!std::is_void_v<Target>) {
      const Ref<Object>* ref = v.Get<Ref<Object>>();
      // When the value holds no Ref, the member becomes an empty reference.
      return ref ? ref->template As<Target>() : T();
    } else if constexpr (!std::is_void_v<Element>) {
      T out;
      for (const Value& e : *v.Get<Value::List>()) out.push_back(ValueTraits<Element>::FromValue(e));
      return out;
    } else if constexpr (std::is_enum_v<T>) {
      return static_cast<T>(v.Get<EnumValue>()->value);
    } else {
      // Copies the record out, so T must be copyable and the data must really be a T.
      return *static_cast<const T*>(v.Get<RecordValue>()->Data());
    }
  }
};

// Collects the table of one type. Apart from the functions that take an Object, the stored lambdas
// cast their void pointer straight back to T, so callers must pass the address of the T part and
// not that of a base or of the complete object.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string fullName) : m_type(new TypeInfo()) {
    m_type->m_fullName = std::move(fullName);
    m_type->m_cppType = &typeid(T);
    if constexpr (std::is_base_of_v<Object, T>) {
      m_type->m_category = TypeCategory::Object;
      if constexpr (std::is_same_v<T, Object>) {
        m_type->m_isInstance = [](const Object&) { return true; };
        m_type->m_fromObject = [](Object& o) -> void* { return &o; };
      } else {
        m_type->m_isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        // The cast yields the address of the T inside the object, which differs from the Object's
        // address when T has another base in front.
        m_type->m_fromObject = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
      }
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        m_type->m_createObject = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    } else {
      static_assert(std::is_class_v<T>, "a record type must be a class");
      m_type->m_category = TypeCategory::Record;
      // Abstract or non-copyable records (a table row's base class) are reached through
      // instances only; they cannot be held in a Value.
      if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
        // One function serves both creation and copying: a null source gives a default-constructed
        // record, otherwise the source is copied.
        m_type->m_newRecord = [](const void* source) -> void* {
          return source ? new T(*static_cast<const T*>(source)) : new T();
        };
        // A void pointer carries no type to destroy, so the matching delete is stored beside the
        // new.
        m_type->m_deleteRecord = [](void* p) { delete static_cast<T*>(p); };
      }
    }
  }

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B> needs a base class of T");
    // Calls TypeOf at once, so the base's table is obtained before this one is finished. The table
    // holds a single base; a second call to Base would replace the first.
    m_type->m_base = &TypeOf<B>();
    // The inner cast restores T, and the outer one then shifts the address to B. Casting the void
    // pointer directly to B would miss that shift.
    m_type->m_toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  // A data member of T (or of one of its bases).
  template <class C, class F>
  TypeBuilder& Field(std::string name, F C::*field) {
    // C is often a base even when the code names T: &SpecialWidget::count has type int Widget::*,
    // so C is deduced as Widget.
    static_assert(std::is_base_of_v<C, T>, "Field needs a member of T or of its bases");
    static_assert(!std::is_function_v<F>, "member functions are registered with Property or Method");
    using V = std::remove_cv_t<F>;
    Member m = NewMember(std::move(name), MemberKind::Field, ValueTraits<V>::Type());
    m.m_get = [field](const void* p) { return ValueTraits<V>::ToValue(static_cast<const T*>(p)->*field); };
    // A const member gets neither setter nor address, which leaves it read-only.
    if constexpr (!std::is_const_v<F>) {
      m.m_set = [field](void* p, const Value& v) { static_cast<T*>(p)->*field = ValueTraits<V>::FromValue(v); };
      // Assigns into the existing string, which can reuse its buffer and needs no Value in
      // between.
      if constexpr (std::is_same_v<V, std::string>)
        m.m_setText = [field](void* p, std::string_view text) { (static_cast<T*>(p)->*field).assign(text); };
      m.m_address = [field](void* p) -> void* { return &(static_cast<T*>(p)->*field); };
      m.m_fieldType = &typeid(V);
      // A downcast from C exists only when C is T or a base reached without a virtual step.
      m.m_fixedOffset = std::is_same_v<C, T> || requires(C* c) { static_cast<T*>(c); };
    }
    if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
      // Direct float access without building a Value. A double member is rounded to float on
      // reading and widened on writing.
      m.m_getFloat = [field](const void* p) { return static_cast<float>(static_cast<const T*>(p)->*field); };
      if constexpr (!std::is_const_v<F>) {
        m.m_setFloat = [field](void* p, float v) { static_cast<T*>(p)->*field = static_cast<V>(v); };
      }
    }
    m_type->m_members.push_back(std::move(m));
    return *this;
  }

  // A read-only property: `getter` is a const member function or a callable on const T&.
  template <class G>
  TypeBuilder& Property(std::string name, G getter) {
    // The nullptr makes S nullptr_t, which AddProperty takes as "no setter" at compile time.
    return AddProperty(std::move(name), getter, nullptr);
  }
  // `setter` is a member function or a callable on T&, taking the getter's value type.
  template <class G, class S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    return AddProperty(std::move(name), getter, setter);
  }

  // A member function, or a callable taking T& and then the arguments.
  template <class M>
  TypeBuilder& Method(std::string name, M method) {
    using Signature = detail::MethodSignature<M>;
    using R = typename Signature::Result;
    using Args = typename Signature::Args;
    // The type is written engine::Method because plain Method names this member template here.
    // Only this table is searched, so a derived type may reuse a base's method name.
    for (const engine::Method& existing : m_type->m_methods)
      if (existing.Name() == name) detail::ThrowRegistrationError(m_type->m_fullName, "method '" + name + "' twice");
    engine::Method m;
    m.m_name = std::move(name);
    m.m_declaring = m_type.get();
    // The comma fold runs from left to right, which keeps the parameters in declared order.
    [&]<size_t... I>(std::index_sequence<I...>) {
      (m.m_parameters.push_back(ParameterType<std::tuple_element_t<I, Args>>()), ...);
    }(std::make_index_sequence<std::tuple_size_v<Args>>());
    if constexpr (!std::is_void_v<R>) m.m_result = ValueTraits<std::remove_cvref_t<R>>::Type();
    m.m_invoke = [method](void* p, std::span<const Value> args) -> Value {
      // args is indexed without a bounds check, so it must hold one converted value for each
      // parameter.
      return Call<R, Args>(method, *static_cast<T*>(p), args, std::make_index_sequence<std::tuple_size_v<Args>>());
    };
    m_type->m_methods.push_back(std::move(m));
    return *this;
  }

  // The member added last is not saved to templates or JSON (it views another member).
  TypeBuilder& Transient() {
    if (m_type->m_members.empty()) detail::ThrowRegistrationError(m_type->m_fullName, "Transient before any member");
    m_type->m_members.back().m_serialized = false;
    return *this;
  }

  // Moves the table out and leaves m_type null, so the builder must not be used again.
  const TypeInfo& Register() { return detail::RegisterType(std::move(m_type)); }

 private:
  // Fields and properties share one set of names. The check covers this table only, so a derived
  // type can shadow a base's member, and it throws before anything is added.
  Member NewMember(std::string name, MemberKind kind, ValueType type) {
    for (const Member& existing : m_type->m_members)
      if (existing.Name() == name) detail::ThrowRegistrationError(m_type->m_fullName, "member '" + name + "' twice");
    Member m;
    m.m_name = std::move(name);
    m.m_kind = kind;
    m.m_type = type;
    m.m_declaring = m_type.get();
    return m;
  }

  template <class G, class S>
  TypeBuilder& AddProperty(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    Member m = NewMember(std::move(name), MemberKind::Property, ValueTraits<V>::Type());
    // std::invoke accepts a member function as well as a callable, so both kinds of getter share
    // this line.
    m.m_get = [getter](const void* p) { return ValueTraits<V>::ToValue(std::invoke(getter, *static_cast<const T*>(p))); };
    constexpr bool writable = !std::is_same_v<S, std::nullptr_t>;
    if constexpr (writable) {
      m.m_set = [setter](void* p, const Value& v) {
        std::invoke(setter, *static_cast<T*>(p), ValueTraits<V>::FromValue(v));
      };
      // The text still goes through the setter, so whatever else the setter does also happens on
      // this path.
      if constexpr (std::is_same_v<V, std::string>)
        m.m_setText = [setter](void* p, std::string_view text) { std::invoke(setter, *static_cast<T*>(p), V(text)); };
    }
    if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
      m.m_getFloat = [getter](const void* p) {
        return static_cast<float>(std::invoke(getter, *static_cast<const T*>(p)));
      };
      if constexpr (writable) {
        m.m_setFloat = [setter](void* p, float v) { std::invoke(setter, *static_cast<T*>(p), static_cast<V>(v)); };
      }
    }
    m_type->m_members.push_back(std::move(m));
    return *this;
  }

  template <class A>
  static ValueType ParameterType() {
    // Arguments are temporaries made by FromValue, to which a non-const lvalue reference cannot
    // bind.
    static_assert(!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                  "reflected methods take arguments by value or const reference");
    return ValueTraits<std::remove_cvref_t<A>>::Type();
  }

  template <class R, class Args, class M, size_t... I>
  static Value Call(M& method, T& self, std::span<const Value> args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      std::invoke(method, self, ValueTraits<std::remove_cvref_t<std::tuple_element_t<I, Args>>>::FromValue(args[I])...);
      return Value();
    } else {
      // Conversion happens inside the same full expression as the call, so a result that refers to
      // one of the temporary arguments is copied into the Value before that argument is destroyed.
      return ValueTraits<std::remove_cvref_t<R>>::ToValue(
          std::invoke(method, self, ValueTraits<std::remove_cvref_t<std::tuple_element_t<I, Args>>>::FromValue(args[I])...));
    }
  }

  // Held by pointer so that the table's address, stored in each member and method as the declaring
  // type, survives the move in Register.
  std::unique_ptr<TypeInfo> m_type;
};

template <class E>
class EnumBuilder {
 public:
  explicit EnumBuilder(std::string fullName) : m_type(new TypeInfo()) {
    static_assert(std::is_enum_v<E>, "EnumBuilder needs an enum type");
    m_type->m_fullName = std::move(fullName);
    m_type->m_category = TypeCategory::Enum;
    m_type->m_cppType = &typeid(E);
  }

  // Names must be unique, but values are not compared, so two names may stand for the same value.
  EnumBuilder& Entry(std::string name, E value) {
    for (const EnumEntry& existing : m_type->m_enumEntries)
      if (existing.name == name) detail::ThrowRegistrationError(m_type->m_fullName, "enum member '" + name + "' twice");
    m_type->m_enumEntries.push_back({std::move(name), static_cast<int64_t>(value)});
    return *this;
  }

  const TypeInfo& Register() { return detail::RegisterType(std::move(m_type)); }

 private:
  std::unique_ptr<TypeInfo> m_type;
};

}  // namespace engine
