#pragma once
// Routine: a C++20 coroutine that a Behaviour runs across frames.
//
//   engine::Routine Blink(Light* light) {
//     for (;;) { light->Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   RoutineHandle h = behaviour->StartRoutine(Blink(light));
//
// Inside a Routine only the waits below and nested Routines can be awaited. A nested Routine
// starts at once and its caller resumes, in the same frame, when it returns; an exception in
// it reaches the caller at the co_await. The engine owns a started routine's frame and frees
// it when the routine ends, is stopped, or its behaviour is disabled or destroyed.
//
// Write routines as functions (or member functions) whose parameters are values or pointers
// that outlive the routine: parameters are copied into the frame, but a lambda's captures are
// not, so a coroutine lambda whose closure is a temporary reads freed memory after its first
// wait.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// Scaled game time (Time::time); resumes in the routine phase of the first frame at or past it.
struct WaitForSeconds {
  float seconds = 0;
};
// Unscaled time (Time::unscaledTime): ignores timeScale.
struct WaitForSecondsRealtime {
  float seconds = 0;
};
// Checked in each later frame's routine phase; resumes once the predicate is true.
struct WaitUntil {
  std::function<bool()> predicate;
};
// Checked in each later frame's routine phase; resumes once the predicate is false.
struct WaitWhile {
  std::function<bool()> predicate;
};
// Resumes in the next frame's routine phase.
struct NextFrame {};
// Resumes in the end-of-frame phase of this frame (of the next one when awaited after it).
struct EndOfFrame {};

// Identifies a started routine; empty when starting failed.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, Until, While, EndOfFrame };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  int64_t frame = 0;  // frame in which the wait began; for EndOfFrame, the frame it ends with
  double due = 0;
  std::function<bool()> predicate;
  std::exception_ptr error;  // raised by the predicate; rethrown inside the routine
};

struct RoutineTask;
struct NestedAwaiter;
// Records that the coroutine `leaf` of `task` now waits for `wait` (routine_runner.cpp).
void SuspendTask(RoutineTask& task, std::coroutine_handle<> leaf, RoutineWait wait);
std::exception_ptr TakeWaitError(RoutineTask& task);

}  // namespace detail

class RoutinePromise;

class [[nodiscard]] Routine {
 public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(m_handle); }
  // Routine frames alive in the process; tests use it to prove none leak.
  static int64_t LiveCount();

  // Hands the frame over; the caller becomes its owner.
  Handle Release() { return std::exchange(m_handle, {}); }

 private:
  friend class RoutinePromise;
  friend struct detail::NestedAwaiter;

  explicit Routine(Handle handle) : m_handle(handle) {}
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }

  Handle m_handle;
};

namespace detail {

struct WaitAwaiter {
  RoutineWait wait;
  RoutineTask* task;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { SuspendTask(*task, h, std::move(wait)); }
  void await_resume() {
    if (auto error = TakeWaitError(*task)) std::rethrow_exception(error);
  }
};

// Owns the nested routine for as long as its caller waits on it.
struct NestedAwaiter {
  Routine child;
  RoutineTask* task;
  bool await_ready() const noexcept;
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume();
};

}  // namespace detail

class RoutinePromise {
 public:
  detail::RoutineTask* task = nullptr;
  std::coroutine_handle<> continuation;  // the caller of a nested routine
  std::exception_ptr error;

  RoutinePromise();
  ~RoutinePromise();
  RoutinePromise(const RoutinePromise&) = delete;
  RoutinePromise& operator=(const RoutinePromise&) = delete;

  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  auto final_suspend() noexcept {
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Routine::Handle h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    return Final{};
  }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  detail::WaitAwaiter await_transform(WaitForSeconds w) { return Timed(detail::WaitKind::Seconds, w.seconds); }
  detail::WaitAwaiter await_transform(WaitForSecondsRealtime w) {
    return Timed(detail::WaitKind::SecondsRealtime, w.seconds);
  }
  detail::WaitAwaiter await_transform(WaitUntil w) { return Predicate(detail::WaitKind::Until, std::move(w.predicate)); }
  detail::WaitAwaiter await_transform(WaitWhile w) { return Predicate(detail::WaitKind::While, std::move(w.predicate)); }
  detail::WaitAwaiter await_transform(NextFrame) { return Make(detail::WaitKind::NextFrame); }
  detail::WaitAwaiter await_transform(EndOfFrame) { return Make(detail::WaitKind::EndOfFrame); }
  detail::NestedAwaiter await_transform(Routine&& child) { return detail::NestedAwaiter{std::move(child), task}; }

 private:
  detail::WaitAwaiter Make(detail::WaitKind kind) {
    detail::WaitAwaiter awaiter{detail::RoutineWait{}, task};
    awaiter.wait.kind = kind;
    return awaiter;
  }
  detail::WaitAwaiter Timed(detail::WaitKind kind, float seconds) {
    detail::WaitAwaiter awaiter = Make(kind);
    awaiter.wait.due = seconds;  // relative here; made absolute when the routine suspends
    return awaiter;
  }
  detail::WaitAwaiter Predicate(detail::WaitKind kind, std::function<bool()> predicate) {
    detail::WaitAwaiter awaiter = Make(kind);
    awaiter.wait.predicate = std::move(predicate);
    return awaiter;
  }
};

namespace detail {

inline bool NestedAwaiter::await_ready() const noexcept { return !child.m_handle || child.m_handle.done(); }

inline std::coroutine_handle<> NestedAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
  child.m_handle.promise().task = task;
  child.m_handle.promise().continuation = parent;
  return child.m_handle;
}

inline void NestedAwaiter::await_resume() {
  if (child.m_handle && child.m_handle.promise().error) std::rethrow_exception(child.m_handle.promise().error);
}

}  // namespace detail

}  // namespace engine
