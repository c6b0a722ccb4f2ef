#pragma once
// Expected<T>: a value or the reason it could not be made, for lookups and conversions whose
// failure is an expected outcome (an unknown type or field named in data). Reading the value
// of a failed result is a programming error and throws.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// The failure side, kept apart from the value so Expected<std::string> stays unambiguous.
struct Unexpected {
  std::string error;
};

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : m_value(std::move(value)) {}
  Expected(Unexpected failure) : m_error(std::move(failure.error)) {}

  bool Ok() const { return m_value.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Empty when Ok().
  const std::string& Error() const { return m_error; }

  T& Value() & { return Checked(); }
  const T& Value() const& { return const_cast<Expected*>(this)->Checked(); }
  T&& Value() && { return std::move(Checked()); }
  T* operator->() { return &Checked(); }
  const T* operator->() const { return &const_cast<Expected*>(this)->Checked(); }
  T& operator*() & { return Checked(); }
  const T& operator*() const& { return const_cast<Expected*>(this)->Checked(); }

 private:
  T& Checked() {
    if (!m_value) throw std::logic_error("value of a failed result: " + m_error);
    return *m_value;
  }

  std::optional<T> m_value;
  std::string m_error;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Unexpected failure) : m_failed(true), m_error(std::move(failure.error)) {}

  bool Ok() const { return !m_failed; }
  explicit operator bool() const { return Ok(); }
  const std::string& Error() const { return m_error; }

 private:
  bool m_failed = false;
  std::string m_error;
};

}  // namespace engine
