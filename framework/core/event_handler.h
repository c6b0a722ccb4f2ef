#pragma once
// A handler on the event bus: one argument of any type (possibly empty).

#include <any>

#include "framework/core/delegate.h"

using EventHandler = Delegate<const std::any&>;
