#pragma once
// Result values for engine I/O and parsers: either a value or the reason it could not be made.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// A failure reason, kept apart from the value so Outcome<std::string> stays unambiguous.
struct Failure {
  std::string reason;
};

inline Failure Fail(std::string reason) { return Failure{std::move(reason)}; }

template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : m_value(std::move(value)) {}
  Outcome(Failure failure) : m_error(std::move(failure.reason)) {}

  bool Ok() const { return m_value.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Empty when Ok().
  const std::string& Error() const { return m_error; }

  // Reading the value of a failed outcome is a programming error.
  T& Value() & { return Checked(); }
  const T& Value() const& { return const_cast<Outcome*>(this)->Checked(); }
  T&& Value() && { return std::move(Checked()); }
  T* operator->() { return &Checked(); }
  const T* operator->() const { return &const_cast<Outcome*>(this)->Checked(); }
  T& operator*() & { return Checked(); }
  const T& operator*() const& { return const_cast<Outcome*>(this)->Checked(); }

 private:
  T& Checked() {
    if (!m_value) throw std::logic_error("value of a failed outcome: " + m_error);
    return *m_value;
  }

  std::optional<T> m_value;
  std::string m_error;
};

// An outcome without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : m_failed(true), m_error(std::move(failure.reason)) {}

  bool Ok() const { return !m_failed; }
  explicit operator bool() const { return Ok(); }
  const std::string& Error() const { return m_error; }

 private:
  bool m_failed = false;
  std::string m_error;
};

}  // namespace engine
