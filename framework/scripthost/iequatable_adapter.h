#pragma once
// Script objects as keys of native containers: equality is the script class's one-parameter
// "Equals", hashing its "GetHashCode". The lookup of "Equals" is made once per script class
// and generation and shared by every adaptor object of that class. Main thread only.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/script/script_type.h"
#include "engine/script/value.h"

class IEquatableAdapter {
 public:
  class Adapter {
   public:
    // instance: a script object of class type (may be null).
    Adapter(engine::script::ManagedObject instance, engine::script::ScriptType type);

    // The script's Equals(other.instance). The argument is checked against Equals' parameter
    // type first: an object of another class is never equal and runs no script. A script
    // exception throws std::runtime_error.
    bool operator==(const Adapter& other) const;
    // The script's GetHashCode; 0 for a null instance.
    size_t Hash() const;
    // The text rule of RoutineAdapter.
    std::string ToString() const;

    engine::script::ManagedObject instance;

   private:
    engine::script::ScriptType m_type;
  };
};

template <>
struct std::hash<IEquatableAdapter::Adapter> {
  size_t operator()(const IEquatableAdapter::Adapter& a) const { return a.Hash(); }
};
