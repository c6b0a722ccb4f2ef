/*
 * Checks the tick arithmetic against a known date and the live system clock, and the stopwatch
 * against a hand-driven time source. Tests on real clocks bracket a reading or allow a tolerance,
 * since time moves between two calls. The stopwatch test needs neither, because its time changes
 * only when the test assigns it.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace engine {
namespace {

TEST(ClockTest, TicksCountFromYearOne) {
  // 2000-01-01T00:00:00Z is 630822816000000000 ticks, a value .NET prints for that date.
  constexpr int64_t Y2K_TICKS = 630'822'816'000'000'000;
  // 1970 to 2000 is 10,957 days of 86,400 seconds, which makes 946,684,800.
  EXPECT_EQ(UNIX_EPOCH_TICKS + int64_t{946'684'800} * TICKS_PER_SECOND, Y2K_TICKS);

  // The precise system clock on both sides: time(nullptr) reads a coarse clock that may lag it.
  auto unixSeconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  int64_t before = unixSeconds();
  int64_t ticks = UtcNowTicks();
  int64_t after = unixSeconds();
  int64_t seconds = (ticks - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND;
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  EXPECT_NEAR(static_cast<double>(UnixNowMilliseconds() / 1000), static_cast<double>(after), 1.0);
}

TEST(ClockTest, LocalTicksDifferByTheZoneOffset) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The half second rounds away the small gap between the two readings. Division truncates toward
  // zero, so a zone at -3600 s gives -3599, which the tolerance accepts.
  int64_t offsetSeconds = (LocalNowTicks() - UtcNowTicks() + TICKS_PER_SECOND / 2) / TICKS_PER_SECOND;
  EXPECT_NEAR(static_cast<double>(offsetSeconds), static_cast<double>(local.tm_gmtoff), 1.0);
}

TEST(ClockTest, MonotonicNeverGoesBack) {
  int64_t last = MonotonicNanoseconds();
  for (int i = 0; i < 1000; ++i) {
    int64_t now = MonotonicNanoseconds();
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(StopwatchTest, AccumulatesOnlyWhileRunning) {
  int64_t fake = 0;
  Stopwatch watch([&fake] { return fake; });
  EXPECT_FALSE(watch.IsRunning());
  fake = 100;
  watch.Start();
  // The run began at 100, so this makes exactly 5,000,000 ns.
  fake = 5'000'100;
  EXPECT_EQ(watch.ElapsedMilliseconds(), 5);
  watch.Start();  // already running: keeps the first start
  watch.Stop();
  fake = 9'000'000'000;  // stopped time does not count
  EXPECT_EQ(watch.ElapsedNanoseconds(), 5'000'000);
  watch.Start();
  fake += 1'000'000;
  EXPECT_EQ(watch.ElapsedMilliseconds(), 6);
  watch.Restart();
  EXPECT_TRUE(watch.IsRunning());
  EXPECT_EQ(watch.ElapsedNanoseconds(), 0);
  fake += 2'500'000'000;
  EXPECT_DOUBLE_EQ(watch.ElapsedSeconds(), 2.5);
  watch.Reset();
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(watch.ElapsedNanoseconds(), 0);
}

}  // namespace
}  // namespace engine
