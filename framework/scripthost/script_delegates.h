#pragma once
// Delegates the script hands to native code. Each is checked against the DelegateRegistry
// when it crosses and then held through a GC handle, read on each call and freed with its
// holder (the native callback that wraps it).

#include <string>
#include <vector>

#include "engine/script/script_delegate.h"

typedef struct _MonoObject MonoObject;

struct DelegateDescription {
  // "TweenSetter<float>", "Func<float, float>".
  std::string typeName;
  // "(float)", "(float) -> float".
  std::string signature;
};

// The delegate obj of the host's domain, held; empty for null. A signature without a
// registration throws std::invalid_argument "no delegate adaptor registered for <signature>
// (<type>)": an internal call turns it into the script's exception at that call.
engine::script::ScriptDelegate AdaptScriptDelegate(MonoObject* obj);
DelegateDescription DescribeScriptDelegate(MonoObject* obj);

// The delegate types that the loaded script passes to the binding assembly and that no
// registration covers, sorted.
std::vector<DelegateDescription> UncoveredScriptDelegates();

// Calls d and returns its value; a script failure throws std::runtime_error with its text.
engine::script::Value CallOrThrow(const engine::script::ScriptDelegate& d, std::vector<engine::script::Value> args = {});
