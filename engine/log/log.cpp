/*
 * Writing a message echoes it to stderr, calls the any-thread subscribers on the writing thread,
 * then either calls the main-thread subscribers at once or queues the message until the main
 * thread drains. One leaked LogState holds the subscribers, the queue and the flags. Handlers run
 * from a snapshot taken under the mutex and called after its release, so a handler may log,
 * subscribe or unsubscribe without deadlock. A per-thread depth counter ends the recursion of
 * handlers that log.
 */
#include "engine/log/log.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Subscriber {
  Log::SubscriptionId id;
  LogHandler handler;
  bool mainThreadOnly;
  // A snapshot can outlive the entry in the subscriber list, so Unsubscribe clears this flag and
  // Deliver checks it before the call.
  std::atomic<bool> active{true};
};

struct PendingMessage {
  LogType type;
  std::string message;
  std::string context;
};

// Messages from other threads wait here until a frame drains them; bounded so a main thread
// that never drains (a tool, a stalled frame) cannot grow memory without end.
constexpr size_t MAX_PENDING = 10000;
// An ordinary message is delivered from depth 0 and one logged by its handler from depth 1. One
// logged during that nested delivery finds depth 2 and stops after the echo.
constexpr int MAX_DELIVERY_DEPTH = 2;

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<Subscriber>> subscribers;
  std::deque<PendingMessage> pending;
  size_t droppedPending = 0;
  Log::SubscriptionId nextId = 1;
  // Until SetMainThread is called, the thread that first touches the log state counts as the main
  // one.
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
  std::atomic<bool> terminal{true};
  std::mutex terminalMutex;
};

// Leaked on purpose: pool threads may still log while statics are being destroyed at exit.
LogState& State() {
  static LogState* state = new LogState();
  return *state;
}

thread_local int t_deliveryDepth = 0;

void EchoToTerminal(LogType type, const std::string& message, const std::string& context) {
  LogState& state = State();
  if (!state.terminal.load(std::memory_order_relaxed)) return;
  std::string line;
  if (type != LogType::Log) {
    line += LogTypeName(type);
    line += ": ";
  }
  line += StripRichText(message);
  line += '\n';
  bool showContext = type == LogType::Error || type == LogType::Exception || type == LogType::Assert;
  if (showContext && !context.empty()) {
    line += StripRichText(context);
    // The stripped context may be empty, but back() is still valid because the message part
    // already ended with a newline.
    if (line.back() != '\n') line += '\n';
  }
  // Text and context go out in a single write under a lock of their own, so messages from several
  // threads do not mix and a slow terminal does not hold the subscriber mutex.
  std::lock_guard lock(state.terminalMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::vector<std::shared_ptr<Subscriber>> Snapshot(bool mainThread) {
  LogState& state = State();
  std::vector<std::shared_ptr<Subscriber>> out;
  std::lock_guard lock(state.mutex);
  for (const auto& sub : state.subscribers)
    if (sub->mainThreadOnly == mainThread) out.push_back(sub);
  return out;
}

void Deliver(const std::vector<std::shared_ptr<Subscriber>>& subs, LogType type, const std::string& message,
             const std::string& context) {
  ++t_deliveryDepth;
  for (const auto& sub : subs) {
    if (!sub->active.load(std::memory_order_acquire)) continue;
    try {
      sub->handler(message, context, type);
    } catch (const std::exception& e) {
      // Echoed directly instead of through Write, which would call the failing handler again with
      // its own failure.
      EchoToTerminal(LogType::Exception, std::string("log handler threw: ") + e.what(), {});
    } catch (...) {
      EchoToTerminal(LogType::Exception, "log handler threw a non-standard exception", {});
    }
  }
  --t_deliveryDepth;
}

Log::SubscriptionId Subscribe(LogHandler handler, bool mainThreadOnly) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  auto sub = std::make_shared<Subscriber>();
  sub->id = state.nextId++;
  sub->handler = std::move(handler);
  sub->mainThreadOnly = mainThreadOnly;
  state.subscribers.push_back(sub);
  return sub->id;
}

}  // namespace

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Unknown";
}

void Log::Write(LogType type, std::string message, std::string context) {
  EchoToTerminal(type, message, context);
  if (t_deliveryDepth >= MAX_DELIVERY_DEPTH) return;

  Deliver(Snapshot(false), type, message, context);
  if (IsMainThread()) {
    Deliver(Snapshot(true), type, message, context);
    return;
  }
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // When full, the oldest message makes room for the newest, and the count lets the next drain
  // report the loss.
  if (state.pending.size() >= MAX_PENDING) {
    state.pending.pop_front();
    ++state.droppedPending;
  }
  state.pending.push_back({type, std::move(message), std::move(context)});
}

void Log::DrainMainThread() {
  LogState& state = State();
  std::deque<PendingMessage> batch;
  size_t dropped = 0;
  {
    std::lock_guard lock(state.mutex);
    if (state.pending.empty() && state.droppedPending == 0) return;  // the common frame: no allocation
    // Swapping empties the queue under the lock in one step. Messages that other threads write
    // while the batch is delivered wait for the next drain.
    batch.swap(state.pending);
    dropped = std::exchange(state.droppedPending, 0);
  }
  // The warning precedes the batch because the dropped messages were older than those still
  // queued. It goes to main-thread subscribers only, without a terminal echo.
  if (dropped > 0) {
    auto subs = Snapshot(true);
    Deliver(subs, LogType::Warning, std::to_string(dropped) + " log messages from other threads were dropped", {});
  }
  if (batch.empty()) return;
  auto subs = Snapshot(true);
  for (const auto& msg : batch) Deliver(subs, msg.type, msg.message, msg.context);
}

Log::SubscriptionId Log::SubscribeMainThread(LogHandler handler) { return Subscribe(std::move(handler), true); }

Log::SubscriptionId Log::SubscribeAnyThread(LogHandler handler) { return Subscribe(std::move(handler), false); }

void Log::Unsubscribe(SubscriptionId id) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  for (auto it = state.subscribers.begin(); it != state.subscribers.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->active.store(false, std::memory_order_release);
      // A delivery in progress holds its own shared_ptr, so a handler that removes itself is not
      // destroyed while it runs. An unknown id changes nothing.
      state.subscribers.erase(it);
      return;
    }
  }
}

void Log::SetMainThread(std::thread::id id) { State().mainThread.store(id); }

bool Log::IsMainThread() { return State().mainThread.load() == std::this_thread::get_id(); }

void Log::SetTerminalOutput(bool enabled) { State().terminal.store(enabled); }

}  // namespace engine
