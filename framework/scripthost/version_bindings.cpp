/*
 * Lets scripts read, change and compare the version data kept by the native VersionMgr. Each
 * function does its work inside GuardInternalCall, turning managed strings into UTF-8 on the way
 * in and building new managed strings on the way out. No state is held here: all but the two
 * version calculations act on the one shared manager. RegisterVersionBindings publishes the
 * functions under their managed names.
 */
#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/scripthost/script_bindings.h"

using engine::script::GuardInternalCall;
using engine::script::NewManagedString;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

namespace {

// Fetched anew on each call and returned by reference, so the setters below change the shared
// manager itself.
VersionMgr& Mgr() { return VersionMgr::instance(); }

MonoString* GetAppVersion() {
  return GuardInternalCall([] { return NewManagedString(Mgr().appVersion); });
}
void SetAppVersion(MonoString* value) {
  GuardInternalCall([&] { Mgr().appVersion = ToUtf8(value); });
}
MonoString* GetResVersion() {
  return GuardInternalCall([] { return NewManagedString(Mgr().resVersion); });
}
void SetResVersion(MonoString* value) {
  // Assigns the field and nothing more; UpdateResVersion is a separate entry that goes through the
  // manager's own method.
  GuardInternalCall([&] { Mgr().resVersion = ToUtf8(value); });
}
MonoString* GetCacheResVersionFile() {
  return GuardInternalCall([] { return NewManagedString(Mgr().cacheResVersionFile()); });
}
void Init() {
  GuardInternalCall([] { Mgr().Init(); });
}
MonoString* ReadCacheResVersion() {
  return GuardInternalCall([] { return NewManagedString(Mgr().ReadCacheResVersion()); });
}
void UpdateResVersion(MonoString* version) {
  GuardInternalCall([&] { Mgr().UpdateResVersion(ToUtf8(version)); });
}
void DeleteCacheResVersion() {
  GuardInternalCall([] { Mgr().DeleteCacheResVersion(); });
}
// Static on VersionMgr like VersionCode, so the result comes from the arguments without fetching
// the manager.
int32_t CompareVersion(MonoString* v1, MonoString* v2) {
  return GuardInternalCall([&] { return VersionMgr::CompareVersion(ToUtf8(v1), ToUtf8(v2)); });
}
int32_t VersionCode(MonoString* version) {
  return GuardInternalCall([&] { return VersionMgr::VersionCode(ToUtf8(version)); });
}

}  // namespace

// The names must match the managed declarations exactly, and the casts hide the signatures from
// the compiler, so both sides have to be changed together.
void RegisterVersionBindings() {
  RegisterInternalCall("VersionMgr::GetAppVersion", reinterpret_cast<const void*>(&GetAppVersion));
  RegisterInternalCall("VersionMgr::SetAppVersion", reinterpret_cast<const void*>(&SetAppVersion));
  RegisterInternalCall("VersionMgr::GetResVersion", reinterpret_cast<const void*>(&GetResVersion));
  RegisterInternalCall("VersionMgr::SetResVersion", reinterpret_cast<const void*>(&SetResVersion));
  RegisterInternalCall("VersionMgr::GetCacheResVersionFile", reinterpret_cast<const void*>(&GetCacheResVersionFile));
  RegisterInternalCall("VersionMgr::NativeInit", reinterpret_cast<const void*>(&Init));
  RegisterInternalCall("VersionMgr::NativeReadCacheResVersion", reinterpret_cast<const void*>(&ReadCacheResVersion));
  RegisterInternalCall("VersionMgr::NativeUpdateResVersion", reinterpret_cast<const void*>(&UpdateResVersion));
  RegisterInternalCall("VersionMgr::NativeDeleteCacheResVersion", reinterpret_cast<const void*>(&DeleteCacheResVersion));
  RegisterInternalCall("VersionMgr::NativeCompareVersion", reinterpret_cast<const void*>(&CompareVersion));
  RegisterInternalCall("VersionMgr::NativeVersionCode", reinterpret_cast<const void*>(&VersionCode));
}
