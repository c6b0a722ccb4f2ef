/*
 * Lets the script hold and invoke native callbacks. NewScriptAction stores the callback under a
 * new id and has the managed NativeCallback build an Action around that id; invoking it comes back
 * through RunNative, and its collection through ReleaseNative. The id is the only link between the
 * two sides.
 */
#include "framework/scripthost/script_actions.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/platform/main_thread_queue.h"
#include "engine/script/internal_call.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_values.h"

namespace {

// Locked: the runtime's finalizer thread releases entries.
struct Callbacks {
  std::mutex lock;
  std::unordered_map<int, std::function<void()>> byId;
  int nextId = 0;
};

Callbacks& Table() {
  static auto* s_table = new Callbacks();
  return *s_table;
}

void RunNative(int32_t id) {
  engine::script::GuardInternalCall([&] {
    // Copied under the lock and called after it is released. The callback may itself create an
    // action, which takes the same non-recursive mutex, and the copy keeps it alive if its entry
    // is erased meanwhile.
    std::function<void()> callback;
    {
      Callbacks& table = Table();
      std::lock_guard guard(table.lock);
      auto it = table.byId.find(id);
      if (it != table.byId.end()) callback = it->second;
    }
    // Thrown outside the try below, so unlike a failing callback this error reaches the guard.
    if (!callback) throw std::logic_error("framework callback " + std::to_string(id) + " was released");
    // ActionInvokeWithError: the callback's failure is reported here, never to the script.
    try {
      callback();
    } catch (const std::exception& e) {
      GameLogger::LogError(e.what());
    } catch (...) {
      GameLogger::LogError("framework callback failed with an exception of unknown type");
    }
  });
}

// Runs on the finalizer thread. The callback may hold engine state, so it is destroyed on
// the main thread, at the next drain of its queue.
void ReleaseNative(int32_t id) {
  std::function<void()> callback;
  {
    Callbacks& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.byId.find(id);
    if (it == table.byId.end()) return;
    // Moved out first, so that erasing the entry destroys only an empty function on this thread.
    callback = std::move(it->second);
    table.byId.erase(it);
  }
  engine::MainThreadQueue::Instance().Post([callback = std::move(callback)]() mutable { callback = nullptr; });
}

}  // namespace

engine::script::Value NewScriptAction(std::function<void()> callback) {
  // Checked before anything is stored, so a call without a domain leaves no entry behind.
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr) throw std::logic_error("framework callback without a script domain");
  int id;
  {
    Callbacks& table = Table();
    std::lock_guard guard(table.lock);
    id = ++table.nextId;
    table.byId.emplace(id, std::move(callback));
  }
  // The entry is in the table before the Action exists, and the lock is free again, since managed
  // code may run RunNative or wait for a finalizer that needs it.
  const engine::script::Value args[] = {id};
  return ValueOrThrow(domain->InvokeStatic("NativeCallback", "Make", args));
}

size_t LiveScriptActions() {
  Callbacks& table = Table();
  std::lock_guard guard(table.lock);
  return table.byId.size();
}

void RegisterActionBindings() {
  engine::script::RegisterInternalCall("NativeCallback::RunNative", reinterpret_cast<const void*>(&RunNative));
  engine::script::RegisterInternalCall("NativeCallback::ReleaseNative", reinterpret_cast<const void*>(&ReleaseNative));
}
