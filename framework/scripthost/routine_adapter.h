#pragma once
// A script enumerator (a script iterator, or any script class with MoveNext and Current) as
// native code steps it: the engine runs it as a routine, one step a frame. Each script method
// is looked up on first use and remembered, also when absent, so a missing one is searched
// once. Main thread only.

#include <string>

#include "engine/core/routine.h"
#include "engine/script/script_type.h"
#include "engine/script/value.h"

class RoutineAdapter {
 public:
  // instance: a script object of class type.
  RoutineAdapter(engine::script::ManagedObject instance, engine::script::ScriptType type);

  // "MoveNext"; a class without it, or a script exception, throws std::runtime_error.
  bool MoveNext();
  // "get_Current", else "System.Collections.IEnumerator.get_Current"; null when neither exists.
  engine::script::Value Current();
  // "Reset"; nothing when absent.
  void Reset();
  // "Dispose", else "System.IDisposable.Dispose"; nothing when absent.
  void Dispose();
  // The class's own ToString override, else the class's full name.
  std::string ToString();

  engine::script::ManagedObject instance;

 private:
  engine::script::ScriptMethod Lookup(engine::script::ScriptMethod& method, bool& got, const char* name,
                                      const char* explicitName = nullptr);
  engine::script::Value Call(const engine::script::ScriptMethod& method);

  engine::script::ScriptType m_type;
  engine::script::ScriptMethod mCurrentMethod, mDisposeMethod, mMoveNextMethod, mResetMethod, m_toString;
  bool mCurrentMethodGot = false, mDisposeMethodGot = false, mMoveNextMethodGot = false, mResetMethodGot = false;
  bool m_toStringGot = false;
};

// The text form of a script object: its class's own ToString override, else its full name.
std::string ScriptObjectText(const engine::script::ManagedObject& obj, const engine::script::ScriptType& type);

// Steps adapter once a frame until MoveNext is false, then disposes it.
engine::Routine RunScriptRoutine(RoutineAdapter adapter);
