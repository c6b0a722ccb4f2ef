#pragma once
// Texts read from the runtime (internal to engine/script).

#include <string>

#include "engine/script/value.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;

namespace engine::script {

// "Ns.Name", or "Name" in the global namespace.
std::string ClassFullName(MonoClass* klass);

// The exception's class, Message and StackTrace, read without letting a throwing property
// escape.
ScriptError ErrorFromException(MonoObject* exception);

}  // namespace engine::script
