/*
 * Connects the script to the logger, the debug mode flag, the log console and HotFixMgr through
 * internal calls. Calls that reach a singleton or can throw run their body inside
 * GuardInternalCall.
 */
#include <mono/metadata/object.h>

#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/core/log_cat.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"

using engine::script::GuardInternalCall;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

namespace {

// Returns the atomic itself, so load and store act on the logger's live flag and not on a copy.
std::atomic<bool>& Switch(int which) {
  switch (which) {
    case 0: return GameLogger::s_debugLogEnable;
    case 1: return GameLogger::s_warningLogEnable;
    case 2: return GameLogger::s_errorLogEnable;
    default: throw std::invalid_argument("no logger switch " + std::to_string(which));
  }
}

void LoggerWrite(int32_t level, MonoString* text, int32_t contextId) {
  GuardInternalCall([&] {
    std::string message = ToUtf8(text);
    // Stays null when the lookup below throws DeadObjectError; other exceptions go on to the
    // guard.
    GameLogger::Context context = nullptr;
    // A context destroyed meanwhile still lets the message through.
    try {
      context = ScriptObjects::FindOrNull(contextId);
    } catch (const engine::script::DeadObjectError&) {
    }
    // The numbers are a contract with the script: level 4, for example, goes through LogGreen. An
    // unknown level throws and writes no message.
    switch (level) {
      case 0: GameLogger::Log(message, context); break;
      case 1: GameLogger::LogWarning(message, context); break;
      case 2: GameLogger::LogError(message, context); break;
      case 3: GameLogger::LogRed(message, context); break;
      case 4: GameLogger::LogGreen(message, context); break;
      case 5: GameLogger::LogYellow(message, context); break;
      case 6: GameLogger::LogCyan(message, context); break;
      default: throw std::invalid_argument("no log level " + std::to_string(level));
    }
  });
}

MonoBoolean LoggerGetSwitch(int32_t which) {
  // The explicit return type makes the lambda yield a MonoBoolean, not a bool.
  return GuardInternalCall([&]() -> MonoBoolean { return Switch(which).load(); });
}

void LoggerSetSwitch(int32_t which, MonoBoolean enabled) {
  // MonoBoolean is an integer type, so a nonzero value counts as true.
  GuardInternalCall([&] { Switch(which).store(enabled != 0); });
}

MonoBoolean GetDebugMode() { return AppConst::DebugMode; }
// HotFixMgr::Awake reads this flag when it starts the script runtime, so a value set later by the
// script does not reconfigure the debugger.
void SetDebugMode(MonoBoolean value) { AppConst::DebugMode = value != 0; }

// May arrive while the script's Init is still running, if its work finishes at once. HotFixMgr
// then opens event forwarding and runs the stored completion callback.
void NativeOnCompleteHotFix() {
  GuardInternalCall([] { HotFixMgr::Instance()->OnCompleteHotFix(); });
}

// While this is set, HotFixMgr::ForwardFrame steps the script's routines, even before the game has
// started. Loading a new generation clears it.
void RoutinesSetPending(MonoBoolean pending) {
  GuardInternalCall([&] { HotFixMgr::Instance()->SetScriptRoutinesPending(pending != 0); });
}

void SetOpenLogCat(MonoBoolean open) {
  GuardInternalCall([&] { LogCat::Instance()->SetOpenLogCat(open != 0); });
}

}  // namespace

// HotFixMgr::InitializeScriptRuntime calls this once per process, after the first successful load
// and before Init can be entered. Each name is the managed class, with its namespace if it has
// one, then the method.
void RegisterFrameworkBindings() {
  RegisterInternalCall("GameLogger::Write", reinterpret_cast<const void*>(&LoggerWrite));
  RegisterInternalCall("GameLogger::GetSwitch", reinterpret_cast<const void*>(&LoggerGetSwitch));
  RegisterInternalCall("GameLogger::SetSwitch", reinterpret_cast<const void*>(&LoggerSetSwitch));
  RegisterInternalCall("AppConst::GetDebugMode", reinterpret_cast<const void*>(&GetDebugMode));
  RegisterInternalCall("AppConst::SetDebugMode", reinterpret_cast<const void*>(&SetDebugMode));
  RegisterInternalCall("HotFixMgr::NativeOnCompleteHotFix", reinterpret_cast<const void*>(&NativeOnCompleteHotFix));
  RegisterInternalCall("LogCat::SetOpenLogCatNative", reinterpret_cast<const void*>(&SetOpenLogCat));
  RegisterInternalCall("Ondrel.Engine.Routines::SetPending", reinterpret_cast<const void*>(&RoutinesSetPending));
}
