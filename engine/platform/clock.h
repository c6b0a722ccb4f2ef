#pragma once
// Clocks: a monotonic stopwatch for measuring intervals and wall-clock ticks for time stamps.
// Ticks are 100 ns units since 0001-01-01 00:00:00 (proleptic Gregorian), the unit of
// .NET's DateTime.Ticks, so stored time stamps compare with ones the script writes.

#include <cstdint>
#include <functional>

namespace engine {

inline constexpr int64_t TICKS_PER_MILLISECOND = 10'000;
inline constexpr int64_t TICKS_PER_SECOND = 10'000'000;
// Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
inline constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

// Wall clock in UTC and in the local time zone (the latter is what DateTime.Now reports).
int64_t UtcNowTicks();
int64_t LocalNowTicks();
// Milliseconds since the Unix epoch, UTC.
int64_t UnixNowMilliseconds();

// Monotonic time in nanoseconds from an arbitrary origin; never goes back.
int64_t MonotonicNanoseconds();

// Blocks the calling thread for at least ms milliseconds (0 yields).
void Sleep(int64_t ms);

// Accumulates running time between Start and Stop, like .NET's Stopwatch. The time source can
// be injected so code that measures intervals is tested without waiting.
class Stopwatch {
 public:
  using TimeSource = std::function<int64_t()>;  // nanoseconds, monotonic

  explicit Stopwatch(TimeSource now = MonotonicNanoseconds) : m_now(std::move(now)) {}

  // Starting a running stopwatch or stopping a stopped one does nothing.
  void Start();
  void Stop();
  void Reset();    // stops and sets the elapsed time to zero
  void Restart();  // Reset, then Start

  bool IsRunning() const { return m_running; }
  int64_t ElapsedNanoseconds() const;
  int64_t ElapsedMilliseconds() const { return ElapsedNanoseconds() / 1'000'000; }
  double ElapsedSeconds() const { return static_cast<double>(ElapsedNanoseconds()) / 1e9; }

 private:
  TimeSource m_now;
  bool m_running = false;
  int64_t m_startedAt = 0;
  int64_t m_accumulated = 0;
};

}  // namespace engine
