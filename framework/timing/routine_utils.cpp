/*
 * Awaits a caller's routine inside a try block, so whatever it throws ends up in the error log,
 * and optionally in a callback, rather than in the engine's frame loop.
 */
#include "framework/timing/routine_utils.h"

#include <stdexcept>
#include <string>

#include "framework/core/game_logger.h"

std::string RoutineUtils::ErrorText(std::exception_ptr error) {
  // Rethrowing is the standard way to reach the object behind an exception_ptr; error must not be
  // null.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "non-standard exception";
  }
}

engine::Routine RoutineUtils::Try(engine::Routine enumerator) {
  try {
    co_await std::move(enumerator);
  } catch (...) {
    GameLogger::LogError(ErrorText(std::current_exception()));
  }
}

engine::Routine RoutineUtils::RunThrowingIterator(engine::Routine enumerator, Done done) {
  std::exception_ptr error;
  try {
    co_await std::move(enumerator);
  } catch (...) {
    error = std::current_exception();
    GameLogger::LogError(ErrorText(error));
  }
  // Called outside the try, so an exception from done itself is neither logged here nor answered
  // with a second call.
  if (done) done(error);
}

engine::RoutineHandle RoutineUtils::StartThrowingRoutine(engine::Behaviour* component, engine::Routine enumerator,
                                                         Done done) {
  if (!component) throw std::invalid_argument("RoutineUtils::StartThrowingRoutine: component is null");
  return component->StartRoutine(RunThrowingIterator(std::move(enumerator), std::move(done)));
}
