#pragma once
// Delayed calls by name: a behaviour's registered method without parameters (reflection.h),
// called after some seconds of game time (Time::time, so time scale applies and 0 freezes
// them). Calls due in a frame run in the Update phase's frame callbacks, earliest due first,
// at most once per frame each, and never in the frame that scheduled them. They keep running
// while the behaviour is disabled or inactive and end when it is destroyed (or Destroy is
// pending). An exception from the method is logged with the object and the frame goes on.
// Main thread only.

#include <string_view>

#include "engine/core/component.h"

namespace engine {

// A name that is not a registered method without parameters is logged as an error (naming
// the method and type) and schedules nothing.
void Invoke(Behaviour& behaviour, std::string_view methodName, float delaySeconds);
// First call after delaySeconds, then every repeatRate seconds (> 0; throws
// std::invalid_argument otherwise).
void InvokeRepeating(Behaviour& behaviour, std::string_view methodName, float delaySeconds, float repeatRate);
void CancelInvoke(Behaviour& behaviour, std::string_view methodName);
void CancelInvoke(Behaviour& behaviour);
bool IsInvoking(const Behaviour& behaviour, std::string_view methodName);
bool IsInvoking(const Behaviour& behaviour);

}  // namespace engine
