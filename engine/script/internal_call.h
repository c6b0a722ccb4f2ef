#pragma once
// Native functions that managed code calls ([MethodImpl(MethodImplOptions.InternalCall)]).
//
// A C++ exception must never unwind through managed frames: wrap each body in
// GuardInternalCall, which catches everything and raises a managed exception instead.

#include <exception>
#include <string>
#include <string_view>

typedef struct _MonoString MonoString;
typedef struct _MonoException MonoException;

namespace engine::script {

// Binds "Namespace.Class::Method" to fn for every domain; register before the assembly that
// declares the method first runs it. Names are copied.
void RegisterInternalCall(std::string_view managedName, const void* fn);

// UTF-8 text of a managed string; empty for null.
std::string ToUtf8(MonoString* str);
// A managed string in the current domain.
MonoString* NewManagedString(std::string_view utf8);

// Creates the managed exception for a failed internal call (System.InvalidOperationException,
// or System.ObjectDisposedException for dead handles), to be raised by RaiseManaged.
MonoException* MakeManagedError(std::string_view message, bool deadObject = false);
[[noreturn]] void RaiseManaged(MonoException* exception);

// Engine errors raised from internal calls whose engine object no longer exists.
class DeadObjectError : public std::exception {
 public:
  explicit DeadObjectError(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

// Runs body; any C++ exception becomes a managed one, raised after the C++ exception and
// body's locals are gone (raising unwinds without running native destructors).
template <class Body>
auto GuardInternalCall(Body&& body) -> decltype(body()) {
  MonoException* pending = nullptr;
  try {
    return body();
  } catch (const DeadObjectError& e) {
    pending = MakeManagedError(e.what(), true);
  } catch (const std::exception& e) {
    pending = MakeManagedError(e.what());
  } catch (...) {
    pending = MakeManagedError("native error of unknown type");
  }
  RaiseManaged(pending);
}

}  // namespace engine::script
