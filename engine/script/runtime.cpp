#include "engine/script/runtime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/threads.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace engine::script {
namespace {

bool s_started = false;
bool s_debug = false;
// Detaches a thread the runtime attached when the thread ends; the runtime aborts when an
// attached thread exits without it.
struct ThreadAttachment {
  MonoThread* thread = nullptr;
  ~ThreadAttachment() {
    if (thread != nullptr) mono_thread_detach(thread);
  }
};

thread_local bool t_attached = false;

}  // namespace

Status InitRuntime(const RuntimeOptions& options) {
  if (s_started) {
    if (options.debug != s_debug) {
      return Fail(std::string("script runtime already started with debug=") + (s_debug ? "true" : "false"));
    }
    return {};
  }
  // The default cooperative suspend policy aborts when a delegate calls back into native code
  // and when a domain unloads.
  setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
  // A crash must not stall in an attached gdb session.
  setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
  // Mono chains to handlers installed before it (sanitizers, crash reporters).
  mono_set_crash_chaining(true);
  mono_set_dirs(ENGINE_SCRIPT_ASSEMBLY_DIR, ENGINE_SCRIPT_CONFIG_DIR);
  // Without the runtime config even float formatting fails with a type-initialisation error.
  mono_config_parse(nullptr);
  if (options.debug) {
    std::string agent = std::string("--debugger-agent=transport=dt_socket,server=y,suspend=n,address=") +
                        DEBUGGER_ADDRESS;
    char* argv[] = {agent.data()};
    mono_jit_parse_options(1, argv);
  }
  // Line numbers in script stacks need the debug info reader even without the debugger.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  if (mono_jit_init_version("ondrel_client", "v4.0.30319") == nullptr) {
    return Fail("script runtime failed to start (assemblies in " ENGINE_SCRIPT_ASSEMBLY_DIR ")");
  }
  s_started = true;
  s_debug = options.debug;
  t_attached = true;
  return {};
}

bool RuntimeStarted() { return s_started; }
bool DebuggerEnabled() { return s_debug; }

void AttachCurrentThread() {
  if (t_attached) return;
  if (!s_started) throw std::logic_error("script runtime used before InitRuntime");
  thread_local ThreadAttachment t_attachment;
  t_attachment.thread = mono_thread_attach(mono_get_root_domain());
  t_attached = true;
}

void CollectGarbage() {
  AttachCurrentThread();
  mono_gc_collect(mono_gc_max_generation());
}

}  // namespace engine::script
