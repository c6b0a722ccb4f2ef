/*
 * Keeps two lists of byte totals by protocol name, one for sending and one for receiving, and
 * prints them as text. The static entry points return early while the switch is off, and otherwise
 * pass a name and size to the shared instance. Its public methods take m_lock, and the private
 * helpers rely on the caller holding it.
 */
#include "framework/net/net_data_analysis.h"

#include <array>

std::atomic<bool> NetDataAnalysis::m_openAnalysis{false};

std::string FormatNetText(std::string_view format, std::span<const engine::FormatArg> args) {
  engine::FormatResult result = engine::TryFormatWith(format, args);
  // One bad placeholder makes the whole text come back unfilled, including its valid placeholders.
  return result.Ok() ? result.text : std::string(format);
}

namespace {

// Size in bytes, then in kilobytes and megabytes as single-precision figures.
std::array<engine::FormatArg, 3> SizeArgs(int64_t size) {
  // A float holds 24 significant bits, so large sizes are rounded here while the byte figure stays
  // exact. For 20 bytes this gives 0.01953125 KB, shown as 0.020.
  float kb = static_cast<float>(size) / 1024.0f;
  return {engine::FormatArg(size), engine::FormatArg(kb), engine::FormatArg(kb / 1024.0f)};
}

}  // namespace

NetDataAnalysis& NetDataAnalysis::GetInstance() {
  static NetDataAnalysis* instance = new NetDataAnalysis();
  return *instance;
}

void NetDataAnalysis::SetOpenNetAnalysis(bool bOpen) { m_openAnalysis.store(bOpen); }

bool NetDataAnalysis::GetOpenAnalysis() { return m_openAnalysis.load(); }

void NetDataAnalysis::SendData(std::string_view proto, std::span<const uint8_t> frame) {
  // The switch is tested here and not in AddSendData, so direct calls to that method count even
  // while it is off.
  if (GetOpenAnalysis()) GetInstance().AddSendData(proto, static_cast<int64_t>(frame.size()));
}

void NetDataAnalysis::SendData(std::string_view proto, const SpStream& frame) { SendData(proto, frame.Content()); }

void NetDataAnalysis::RecieveData(const SpRpcResult& spResult, const SpStream& spStream) {
  if (!GetOpenAnalysis() || !spResult.Protocol) return;
  GetInstance().AddReceiveData(spResult.Protocol->Name, static_cast<int64_t>(spStream.Content().size()));
}

// A linear search that appends unknown names at the end, which keeps the report's lines in
// first-seen order.
void NetDataAnalysis::Add(Counts& counts, std::string_view proto, int64_t size) {
  for (auto& [name, count] : counts) {
    if (name == proto) {
      count += size;
      return;
    }
  }
  counts.emplace_back(std::string(proto), size);
}

int64_t NetDataAnalysis::Find(const Counts& counts, std::string_view proto) {
  for (const auto& [name, count] : counts) {
    if (name == proto) return count;
  }
  // A name that was never counted reads the same as one with a total of 0.
  return 0;
}

void NetDataAnalysis::AddSendData(std::string_view proto, int64_t size) {
  std::lock_guard<std::mutex> guard(m_lock);
  Add(m_sendMsgDic, proto, size);
}

void NetDataAnalysis::AddReceiveData(std::string_view proto, int64_t size) {
  std::lock_guard<std::mutex> guard(m_lock);
  Add(m_receiveMsgDic, proto, size);
}

int64_t NetDataAnalysis::SendCount(std::string_view proto) {
  std::lock_guard<std::mutex> guard(m_lock);
  return Find(m_sendMsgDic, proto);
}

int64_t NetDataAnalysis::ReceiveCount(std::string_view proto) {
  std::lock_guard<std::mutex> guard(m_lock);
  return Find(m_receiveMsgDic, proto);
}

void NetDataAnalysis::SetTotalFormat(std::string format) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_totalFormat = std::move(format);
}

// Appends to m_stringBuilder, so the caller clears it first. An empty list still gives a line
// break and a total of zero.
void NetDataAnalysis::AppendSection(const Counts& counts) {
  int64_t total = 0;
  for (const auto& [name, size] : counts) {
    // The name is text, not a format, so it is appended rather than substituted.
    m_stringBuilder += "Proto:";
    m_stringBuilder += name;
    m_stringBuilder += FormatNetText(",Size:{0}Byte/{1:N3}KB/{2:N6}M    ", SizeArgs(size));
    total += size;
  }
  m_stringBuilder += "\n";
  m_stringBuilder += FormatNetText(m_totalFormat, SizeArgs(total));
}

std::string NetDataAnalysis::GetDeBugInfo() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_stringBuilder.clear();
  AppendSection(m_sendMsgDic);
  // Follows the sent total directly: a line break between the two sections appears only if the
  // total format contains one.
  AppendSection(m_receiveMsgDic);
  return m_stringBuilder;
}
