#include "framework/scripthost/script_actions.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/script/internal_call.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_values.h"

namespace {

// Locked: the runtime's finalizer thread releases entries.
struct Callbacks {
  std::mutex lock;
  std::unordered_map<int, std::function<void()>> byId;
  // Released by the finalizer thread, destroyed on the main thread: a callback may hold
  // engine state.
  std::vector<std::function<void()>> released;
  int nextId = 0;
};

Callbacks& Table() {
  static auto* s_table = new Callbacks();
  return *s_table;
}

void RunNative(int32_t id) {
  engine::script::GuardInternalCall([&] {
    std::function<void()> callback;
    {
      Callbacks& table = Table();
      std::lock_guard guard(table.lock);
      auto it = table.byId.find(id);
      if (it != table.byId.end()) callback = it->second;
    }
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

void ReleaseNative(int32_t id) {
  Callbacks& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.byId.find(id);
  if (it == table.byId.end()) return;
  table.released.push_back(std::move(it->second));
  table.byId.erase(it);
}

}  // namespace

engine::script::Value NewScriptAction(std::function<void()> callback) {
  HotFixMgr* host = HotFixMgr::Instance();
  if (host->appdomain == nullptr) throw std::logic_error("framework callback without a script domain");
  int id;
  std::vector<std::function<void()>> released;
  {
    Callbacks& table = Table();
    std::lock_guard guard(table.lock);
    id = ++table.nextId;
    table.byId.emplace(id, std::move(callback));
    released.swap(table.released);
  }
  const engine::script::Value args[] = {id};
  return ValueOrThrow(host->appdomain->InvokeStatic("NativeCallback", "Make", args));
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
