#pragma once
// Turning a managed exception into a ScriptError (internal to engine/script).

#include "engine/script/value.h"

typedef struct _MonoObject MonoObject;

namespace engine::script {

// The exception's class, Message and StackTrace, read without letting a throwing property
// escape.
ScriptError ErrorFromException(MonoObject* exception);

}  // namespace engine::script
