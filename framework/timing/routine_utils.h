#pragma once
// Wrappers that turn an error inside a routine into an error log entry instead of a failure
// of the frame's work.
//
// A routine that throws has ended: a coroutine cannot be resumed past an exception. So after
// logging, Try ends in the same step (yielding nothing for it), exactly as it would on the
// inner routine's next report of its end.

#include <exception>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class RoutineUtils {
 public:
  // Called with null when the routine ended normally, else with its error.
  using Done = std::function<void(std::exception_ptr)>;

  // Passes on every wait of `enumerator`; logs (GameLogger::LogError) what it throws.
  static engine::Routine Try(engine::Routine enumerator);
  // Passes on every wait; calls done exactly once, with null or the logged error. An empty
  // done is skipped.
  static engine::Routine RunThrowingIterator(engine::Routine enumerator, Done done);
  // Starts RunThrowingIterator on component; the handle is empty when it could not start.
  static engine::RoutineHandle StartThrowingRoutine(engine::Behaviour* component, engine::Routine enumerator, Done done);

  // The text logged for an error: its what(), or a fixed text for a non-standard one.
  static std::string ErrorText(std::exception_ptr error);
};
