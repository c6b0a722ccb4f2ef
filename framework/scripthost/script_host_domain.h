#pragma once
// The current script generation as the host (HotFixMgr) keeps it, for the code beneath the
// host (value conversion, delegates, script classes and objects), which reads it here instead
// of including the host. Implemented by the host. Main thread.

#include "engine/script/domain.h"

// The domain of the current generation; null before the host made one.
engine::script::Domain* ScriptHostDomain();
// Whether a script generation is loaded in that domain.
bool ScriptHostHasScript();
// Loaded generations so far (0 before the first success).
int ScriptHostGeneration();
