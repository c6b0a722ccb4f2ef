/*
 * Turns progress samples into a rate, a time left and a line of text. Sample keeps a running total
 * of bytes moved beside the current position, and the window stores that total, so a restart at a
 * lower position never makes the rate negative. SecondsLeft builds on Rate, and Text combines them
 * all.
 */
#include "framework/hotupdate/download_meter.h"

#include <cmath>
#include <cstdio>

void DownloadMeter::Sample(int64_t done, int64_t total, int64_t nowNs) {
  // The first sample is the baseline: bytes resumed from an earlier run were not moved now.
  if (!m_samples.empty() && done >= m_done) m_moved += done - m_done;
  // Stored even when lower, so the next sample is measured from the new pack's start.
  m_done = done;
  m_total = total;
  // The trimming stops at two samples, however old, so a rate can still be worked out after a long
  // gap: samples at 0 s and 10 s give the average over 10 s.
  m_samples.emplace_back(nowNs, m_moved);
  while (m_samples.size() > 2 && m_samples.front().first < nowNs - WINDOW_NS) m_samples.pop_front();
}

double DownloadMeter::Rate() const {
  if (m_samples.size() < 2) return 0;
  int64_t span = m_samples.back().first - m_samples.front().first;
  if (span <= 0) return 0;
  return static_cast<double>(m_samples.back().second - m_samples.front().second) * 1e9 / static_cast<double>(span);
}

double DownloadMeter::SecondsLeft() const {
  double rate = Rate();
  if (rate <= 0 || m_total <= 0) return -1;
  return static_cast<double>(std::max<int64_t>(m_total - m_done, 0)) / rate;
}

std::string DownloadMeter::Bytes(int64_t bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

std::string DownloadMeter::Duration(double seconds) {
  if (seconds < 0 || !std::isfinite(seconds)) return "?";
  // Rounding up keeps a running download from showing "0 s". 59.2 becomes 60 and prints "1 min 0
  // s"; 3725 prints "1 h 2 min", without its seconds.
  int64_t whole = static_cast<int64_t>(std::ceil(seconds));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

std::string DownloadMeter::Text() const {
  return Bytes(m_done) + " / " + Bytes(m_total) + ", " + Bytes(static_cast<int64_t>(Rate())) + "/s, " +
         Duration(SecondsLeft()) + " left";
}
