/*
 * Keeps managed objects reachable from native code and renders values and script errors as text.
 * Hold wraps an object in a strong GC handle shared by all copies of the ManagedObject, and Get
 * turns the handle back into an address after checking that the domain is alive. ClassName and
 * DescribeValue build on Get, so they follow the object's current state.
 */
#include "engine/script/value.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <charconv>

#include "engine/script/domain_life.h"
#include "engine/script/managed_error.h"
#include "engine/script/runtime.h"

namespace engine::script {

// Owned jointly by the copies, so the GC handle is freed once. The domain must not be null, since
// the destructor uses it untested.
struct ManagedObject::Handle {
  uint32_t gcHandle = 0;
  std::shared_ptr<const DomainLife> domain;

  ~Handle() {
    // An unloaded domain took its handles with it.
    if (domain->Alive()) mono_gchandle_free(gcHandle);
  }
};

ManagedObject ManagedObject::Hold(MonoObject* obj, std::shared_ptr<const DomainLife> domain) {
  ManagedObject held;
  if (obj == nullptr) return held;
  // Mono expects a thread to be attached before it uses managed objects, so this precedes creating
  // the handle.
  AttachCurrentThread();
  auto handle = std::make_shared<Handle>();
  // False means not pinned: the collector may still move the object, and the handle follows it.
  handle->gcHandle = mono_gchandle_new(obj, false);
  handle->domain = std::move(domain);
  held.m_handle = std::move(handle);
  return held;
}

MonoObject* ManagedObject::Get() const {
  // The domain is tested first because the handle number is meaningless once its domain is gone.
  if (m_handle == nullptr || !m_handle->domain->Alive()) return nullptr;
  return mono_gchandle_get_target(m_handle->gcHandle);
}

std::string ManagedObject::ClassName() const {
  MonoObject* obj = Get();
  if (obj == nullptr) return {};
  return ClassFullName(mono_object_get_class(obj));
}

namespace {

// Gives the shortest text that reads back as the same number, whatever the locale: 0.5f becomes
// 0.5. That always fits in 64 characters, so the error code is not examined.
template <class T>
std::string NumberText(T number) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  return std::string(buffer, end);
}

// Each Value alternative has its own overload; a new alternative needs one too.
struct Describer {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(int32_t n) const { return NumberText(n); }
  std::string operator()(int64_t n) const { return NumberText(n); }
  std::string operator()(float n) const { return NumberText(n) + "f"; }
  std::string operator()(double n) const { return NumberText(n); }
  std::string operator()(const std::string& s) const { return '"' + s + '"'; }
  std::string operator()(const ManagedObject& o) const { return o ? o.ClassName() : "null"; }
  std::string operator()(Vector2 v) const { return "(" + NumberText(v.x) + ", " + NumberText(v.y) + ")"; }
};

}  // namespace

std::string DescribeValue(const Value& value) { return std::visit(Describer{}, value); }

std::string ScriptError::Text() const {
  std::string text = exceptionType.empty() ? message : exceptionType + ": " + message;
  if (!stack.empty()) text += "\n" + stack;
  return text;
}

}  // namespace engine::script
