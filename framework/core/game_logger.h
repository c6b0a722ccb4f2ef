#pragma once
// The framework's logging facade: one switch per severity, colour-named helpers and a log
// file per launch in the writable data folder. Usable before Init (engine log only).

#include <atomic>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/platform/format.h"

class GameLogger {
 public:
  // Public switches; the game script may flip them from any thread at any time.
  static std::atomic<bool> s_debugLogEnable;
  static std::atomic<bool> s_warningLogEnable;
  static std::atomic<bool> s_errorLogEnable;
  // This launch's log file, empty until Init.
  static std::string s_logFileSavePath;

  // Init with the writable data folder of this run (engine DataPaths).
  static void Init();
  // Creates "<folder>/gamelog/" and from then on appends every engine message, from every
  // thread, to "output_" + local time "yyyyMMddhhmmss" (12-hour hh) + ".txt" in it. Calling it
  // again moves the file to the new folder; no message is written twice.
  static void Init(const std::string& writableDataFolder);

  using Context = engine::Ref<engine::Object>;

  static void Log(std::string_view message, Context context = nullptr);
  // The text composed from format's numbered items ({0}, {1:N2}, ...) and args; a malformed
  // format is logged as an error naming the problem, never thrown.
  static void LogFormat(std::string_view format, std::span<const engine::FormatArg> args);
  template <class... Args>
  static void LogFormat(std::string_view format, const Args&... args) {
    const engine::FormatArg list[] = {engine::FormatArg(args)..., engine::FormatArg(0)};
    LogFormat(format, std::span<const engine::FormatArg>(list, sizeof...(Args)));
  }
  static void LogFormatWithColor(std::string_view format, std::string_view color,
                                 std::span<const engine::FormatArg> args);
  static void LogWarning(std::string_view message, Context context = nullptr);
  static void LogError(std::string_view message, Context context = nullptr);
  static void LogWithColor(std::string_view message, std::string_view color, Context context = nullptr);
  static void LogRed(std::string_view message, Context context = nullptr);
  static void LogGreen(std::string_view message, Context context = nullptr);
  static void LogYellow(std::string_view message, Context context = nullptr);
  static void LogCyan(std::string_view message, Context context = nullptr);
  // Returns message unchanged: the log and the file carry no colour markup.
  static std::string FmtColor(std::string_view color, std::string_view message);
  // Logs errorMessage at error level when condition is false; returns condition.
  static bool Assert(bool condition, std::string_view errorMessage);

  // The log file name for a launch at this local time: "output_yyyyMMddhhmmss.txt".
  static std::string LogFileName(const struct tm& localTime);
};
