#pragma once
// Bytes, rate and time left of a download, for progress lines. The rate is measured over a
// sliding window of recent samples so a stall shows at once and a burst does not linger. The
// clock is given by the caller (nanoseconds, monotonic).

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

class DownloadMeter {
 public:
  static constexpr int64_t WINDOW_NS = 3'000'000'000;

  // Records that done of total bytes are in at nowNs; done may restart lower (a new pack).
  void Sample(int64_t done, int64_t total, int64_t nowNs);
  int64_t Done() const { return m_done; }
  int64_t Total() const { return m_total; }
  // Bytes that arrived while sampled, across restarts.
  int64_t Moved() const { return m_moved; }
  // Bytes per second over the window; 0 until two samples span some time.
  double Rate() const;
  // Seconds left at the current rate; negative when unknown.
  double SecondsLeft() const;
  // "12.5 MiB / 200.0 MiB, 31.2 MiB/s, 6 s left"
  std::string Text() const;

  static std::string Bytes(int64_t bytes);
  static std::string Duration(double seconds);

 private:
  std::deque<std::pair<int64_t, int64_t>> m_samples;  // (time, moved bytes in total)
  int64_t m_done = 0;
  int64_t m_total = 0;
  int64_t m_moved = 0;  // bytes moved across restarts
};
