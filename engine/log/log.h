#pragma once
// The engine's log: every message has a type, its text and a stack or context text.
// Subscribers are told either on the main thread (messages from other threads wait in a
// queue that the frame loop drains) or on whatever thread logged (any-thread delivery).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

std::string_view LogTypeName(LogType type);

// condition is the message text, stackTrace its stack or context text.
using LogHandler = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

class Log {
 public:
  using SubscriptionId = uint64_t;

  static void Write(LogType type, std::string message, std::string context = {});
  static void Info(std::string message, std::string context = {}) { Write(LogType::Log, std::move(message), std::move(context)); }
  static void Warning(std::string message, std::string context = {}) { Write(LogType::Warning, std::move(message), std::move(context)); }
  static void Error(std::string message, std::string context = {}) { Write(LogType::Error, std::move(message), std::move(context)); }
  static void Exception(std::string message, std::string context = {}) { Write(LogType::Exception, std::move(message), std::move(context)); }

  // Delivered on the main thread only: at once for main-thread messages, at the next
  // DrainMainThread for the others, in the order they were written.
  static SubscriptionId SubscribeMainThread(LogHandler handler);
  // Delivered on the logging thread, at once; the handler must be thread-safe.
  static SubscriptionId SubscribeAnyThread(LogHandler handler);
  // A message written from inside a handler reaches the handlers too; one written while that
  // nested message is being delivered only reaches the terminal, so a failing handler that
  // logs cannot recurse without end. A handler's exception is echoed, never thrown to the writer.
  //
  // Safe from inside a handler; the handler is not called again once this returns
  // (except by a delivery already running on another thread).
  static void Unsubscribe(SubscriptionId id);

  // The thread that calls this becomes the main thread; the engine does so at start.
  static void SetMainThread(std::thread::id id = std::this_thread::get_id());
  static bool IsMainThread();
  // Called once per frame by the engine loop.
  static void DrainMainThread();

  // Terminal echo (stderr, rich-text tags stripped); on by default, tests may silence it.
  static void SetTerminalOutput(bool enabled);
};

// Removes rich-text markup (<color=...>, </color>, <b>, </b>, <i>, </i>, <size=...>, </size>)
// and leaves everything else, including lone '<', untouched.
std::string StripRichText(std::string_view text);

}  // namespace engine
