/*
 * Links native code to the Mono runtime: it registers functions under managed names, converts
 * strings in both directions, and builds managed exceptions. Building an exception is separate
 * from raising it, so a caller can leave its C++ scopes in between.
 */
#include "engine/script/internal_call.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <deque>
#include <mutex>

namespace engine::script {

void RegisterInternalCall(std::string_view managedName, const void* fn) {
  // The runtime keeps the name pointer, so names live as long as the process.
  static std::deque<std::string> s_names;
  static std::mutex s_lock;
  std::lock_guard guard(s_lock);
  // A deque that grows at its end leaves existing elements in place, so pointers handed out by
  // earlier calls stay valid. A vector could move its strings and leave the runtime with dangling
  // names.
  s_names.emplace_back(managedName);
  mono_add_internal_call(s_names.back().c_str(), fn);
}

std::string ToUtf8(MonoString* str) {
  if (str == nullptr) return {};
  char* chars = mono_string_to_utf8(str);
  std::string text = chars != nullptr ? chars : "";
  mono_free(chars);
  return text;
}

MonoString* NewManagedString(std::string_view utf8) {
  return mono_string_new_len(mono_domain_get(), utf8.data(), static_cast<unsigned>(utf8.size()));
}

MonoException* MakeManagedError(std::string_view message, bool deadObject) {
  std::string text(message);
  const char* name = deadObject ? "ObjectDisposedException" : "InvalidOperationException";
  if (deadObject) {
    // ObjectDisposedException(string objectName, string message).
    return mono_exception_from_name_two_strings(mono_get_corlib(), "System", name, nullptr,
                                                NewManagedString(text));
  }
  return mono_exception_from_name_msg(mono_get_corlib(), "System", name, text.c_str());
}

void RaiseManaged(MonoException* exception) {
  mono_raise_exception(exception);
  // mono_raise_exception unwinds to managed code and does not come back here.
  __builtin_unreachable();
}

}  // namespace engine::script
