/*
 * Passes messages to the engine log when the switch for their severity is on, and sends the engine
 * log to a file. The two halves meet only in the engine log: the logging methods never touch the
 * file, and the subscription made by Init writes messages from any source, including those that
 * bypass this class. The colour helpers go through LogWithColor and so obey the debug switch.
 * Calling Init again swaps the subscription to a new writer.
 */
#include "framework/core/game_logger.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "framework/core/log_file_writer.h"

std::atomic<bool> GameLogger::s_debugLogEnable{true};
std::atomic<bool> GameLogger::s_warningLogEnable{true};
std::atomic<bool> GameLogger::s_errorLogEnable{true};
std::string GameLogger::s_logFileSavePath;

namespace {

// An empty or destroyed context gives an empty string, so the message is logged without a context
// line.
std::string ContextText(const GameLogger::Context& context) {
  if (engine::Object* object = context.Get()) return "context: " + object->Name();
  return {};
}

// Relaxed order is enough because a switch guards no other data; a flip on another thread just
// takes effect a little later.
bool On(const std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed); }

}  // namespace

std::string GameLogger::LogFileName(const struct tm& localTime) {
  char stamp[32];
  // 12-hour clock: 0 and 12 both give 12, and 13 gives 1, so 13:30:05 is stamped 013005.
  int hour12 = localTime.tm_hour % 12 == 0 ? 12 : localTime.tm_hour % 12;
  std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                localTime.tm_mday, hour12, localTime.tm_min, localTime.tm_sec);
  return std::string("output_") + stamp + ".txt";
}

void GameLogger::Init() { Init(engine::DataPaths::Current().writable.string()); }

void GameLogger::Init(const std::string& writableDataFolder) {
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::string folder = writableDataFolder + "/gamelog/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Failure is reported but does not stop Init; the writer is still subscribed and holds text
  // pending while the file cannot be opened.
  if (ec) engine::Log::Error("cannot create log folder " + folder + ": " + ec.message());
  // The folder already ends with '/', so the path keeps "//" before the name.
  s_logFileSavePath = folder + "/" + LogFileName(local);
  // Writers are leaked on purpose: a pool thread may still be inside one at exit or while a
  // later Init replaces it.
  static engine::Log::SubscriptionId s_subscription = 0;
  static auto* s_writers = new std::vector<std::unique_ptr<LogFileWriter>>();
  // Zero means no Init has subscribed yet. The old writer is detached before the new one is
  // attached, so no message lands in both files.
  if (s_subscription != 0) engine::Log::Unsubscribe(s_subscription);
  // The vector owns each writer through a pointer, so its growth moves the pointers and not the
  // writers, and the raw pointer captured below stays valid.
  LogFileWriter* writer = s_writers->emplace_back(std::make_unique<LogFileWriter>(s_logFileSavePath)).get();
  s_subscription = engine::Log::SubscribeAnyThread(
      [writer](const std::string& text, const std::string& stack, engine::LogType type) { writer->Write(text, stack, type); });
}

void GameLogger::Log(std::string_view message, Context context) {
  if (On(s_debugLogEnable)) engine::Log::Info(std::string(message), ContextText(context));
}

void GameLogger::LogFormat(std::string_view format, std::span<const engine::FormatArg> args) {
  LogFormatWithColor(format, "", args);
}

void GameLogger::LogFormatWithColor(std::string_view format, std::string_view color,
                                    std::span<const engine::FormatArg> args) {
  // Checked before formatting, so with debug off no text is composed and a malformed format goes
  // unreported.
  if (!On(s_debugLogEnable)) return;
  engine::FormatResult result = engine::TryFormatWith(format, args);
  if (result.Ok()) {
    LogWithColor(result.text, color);
  } else {
    // Reported through LogError, so the error switch must be on as well for a bad format to show.
    LogError("LogFormat: " + result.error);
  }
}

void GameLogger::LogWarning(std::string_view message, Context context) {
  if (On(s_warningLogEnable)) engine::Log::Warning(std::string(message), ContextText(context));
}

void GameLogger::LogError(std::string_view message, Context context) {
  if (On(s_errorLogEnable)) engine::Log::Error(std::string(message), ContextText(context));
}

void GameLogger::LogWithColor(std::string_view message, std::string_view color, Context context) {
  if (On(s_debugLogEnable)) engine::Log::Info(FmtColor(color, message), ContextText(context));
}

void GameLogger::LogRed(std::string_view message, Context context) { LogWithColor(message, "red", context); }
void GameLogger::LogGreen(std::string_view message, Context context) { LogWithColor(message, "#00ff00", context); }
void GameLogger::LogYellow(std::string_view message, Context context) { LogWithColor(message, "yellow", context); }
void GameLogger::LogCyan(std::string_view message, Context context) { LogWithColor(message, "#00ffff", context); }

std::string GameLogger::FmtColor(std::string_view, std::string_view message) { return std::string(message); }

bool GameLogger::Assert(bool condition, std::string_view errorMessage) {
  // The error switch silences only the message; callers can still branch on the returned
  // condition.
  if (!condition) LogError(errorMessage);
  return condition;
}
