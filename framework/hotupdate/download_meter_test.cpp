/*
 * Feeds DownloadMeter hand-made times and checks the rate, the time left and the printed line.
 */
#include "framework/hotupdate/download_meter.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t SECOND = 1'000'000'000;

TEST(DownloadMeter, RateAndTimeLeftFollowTheRecentWindow) {
  DownloadMeter meter;
  EXPECT_EQ(meter.Rate(), 0);
  EXPECT_LT(meter.SecondsLeft(), 0);
  // At 10 s the window still holds the samples from 7 s on: 3 MiB over 3 s is 1 MiB/s, so the
  // remaining 90 MiB take 90 s.
  for (int s = 0; s <= 10; ++s) meter.Sample(int64_t{s} * 1024 * 1024, 100 * 1024 * 1024, s * SECOND);
  EXPECT_DOUBLE_EQ(meter.Rate(), 1024.0 * 1024);
  EXPECT_DOUBLE_EQ(meter.SecondsLeft(), 90);
  EXPECT_EQ(meter.Text(), "10.0 MiB / 100.0 MiB, 1.0 MiB/s, 1 min 30 s left");
  // A stall drops the rate once the window has moved past the last bytes.
  for (int s = 11; s <= 20; ++s) meter.Sample(10 * 1024 * 1024, 100 * 1024 * 1024, s * SECOND);
  EXPECT_EQ(meter.Rate(), 0);
  EXPECT_EQ(DownloadMeter::Duration(meter.SecondsLeft()), "?");
}

TEST(DownloadMeter, ANewPackDoesNotCountAsNegativeBytes) {
  DownloadMeter meter;
  meter.Sample(900, 1000, 0);
  meter.Sample(1000, 1000, SECOND);
  // Falling from 1000 to 0 adds nothing. The running total goes 0, 100, 100, 150, the first 900
  // bytes being the baseline.
  meter.Sample(0, 500, SECOND + SECOND / 2);
  meter.Sample(50, 500, 2 * SECOND);
  EXPECT_DOUBLE_EQ(meter.Rate(), 75);  // (100 + 50) bytes over 2 s
}

}  // namespace
