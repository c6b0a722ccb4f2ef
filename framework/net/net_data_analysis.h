#pragma once
// NetDataAnalysis: bytes sent and received per protocol name while statistics are switched
// on, and a debug text of them. Counters are 64-bit; all calls are thread safe.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/format.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sp_stream.h"

class NetDataAnalysis {
 public:
  // Format of the two total lines, with {0} bytes, {1} KB and {2} MB; the localised text of
  // the key "bug" once localisation is up (see SetTotalFormat).
  static constexpr std::string_view DEFAULT_TOTAL_FORMAT = "Total:{0}Byte/{1:N3}KB/{2:N6}M";

  // Separate instances serve tests; the network counts into GetInstance().
  NetDataAnalysis() = default;
  // The one instance, created on first use (safe from any thread) and never destroyed.
  static NetDataAnalysis& GetInstance();
  static void SetOpenNetAnalysis(bool bOpen);
  static bool GetOpenAnalysis();

  // Counts the whole frame as written to the socket, length bytes included.
  static void SendData(std::string_view proto, std::span<const uint8_t> frame);
  // A frame held in a stream counts its content (offset to tail), never its capacity.
  static void SendData(std::string_view proto, const SpStream& frame);
  // Counts the payload's content (tail minus offset) for the result's protocol; a result
  // without a protocol is not counted.
  static void RecieveData(const SpRpcResult& spResult, const SpStream& spStream);

  void AddSendData(std::string_view proto, int64_t size);
  void AddReceiveData(std::string_view proto, int64_t size);
  // Per-protocol lines and the two totals; see docs/decisions.md for the layout.
  std::string GetDeBugInfo();
  void SetTotalFormat(std::string format);

  int64_t SendCount(std::string_view proto);
  int64_t ReceiveCount(std::string_view proto);

 private:
  using Counts = std::vector<std::pair<std::string, int64_t>>;  // first-seen order

  static void Add(Counts& counts, std::string_view proto, int64_t size);
  static int64_t Find(const Counts& counts, std::string_view proto);
  void AppendSection(const Counts& counts);

  static std::atomic<bool> m_openAnalysis;
  std::mutex m_lock;
  Counts m_sendMsgDic;
  Counts m_receiveMsgDic;
  std::string m_stringBuilder;
  std::string m_totalFormat{DEFAULT_TOTAL_FORMAT};
};

// The shared composite formatter over a runtime (possibly localised) text; a malformed text is
// shown as written rather than failing the statistics.
std::string FormatNetText(std::string_view format, std::span<const engine::FormatArg> args);
