#include "framework/net/net_data_analysis.h"

#include <charconv>

std::atomic<bool> NetDataAnalysis::m_openAnalysis{false};

namespace {

// Groups the integer digits of a fixed-point text in threes: "1234567.5" -> "1,234,567.5".
std::string Grouped(std::string text) {
  size_t start = text[0] == '-' ? 1 : 0;
  size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  for (size_t i = end; i > start + 3; i -= 3) text.insert(i - 3, 1, ',');
  return text;
}

std::string FormatNumber(double value, std::string_view style) {
  char buffer[512];
  if (style.size() >= 1 && (style[0] == 'N' || style[0] == 'n')) {
    int decimals = 2;
    if (style.size() > 1) {
      auto [ptr, ec] = std::from_chars(style.data() + 1, style.data() + style.size(), decimals);
      if (ec != std::errc() || ptr != style.data() + style.size() || decimals < 0 || decimals > 15) return {};
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    return Grouped(std::string(buffer, result.ptr));
  }
  if (!style.empty()) return {};
  // Whole numbers print without a fraction; others in their shortest single-precision form,
  // as the KB and MB figures are single precision.
  if (value == static_cast<double>(static_cast<int64_t>(value))) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
    return std::string(buffer, result.ptr);
  }
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatNetText(std::string_view format, std::span<const double> args) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    size_t close = c == '{' ? format.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += c;
      continue;
    }
    std::string_view inside = format.substr(i + 1, close - i - 1);
    std::string_view style;
    if (size_t colon = inside.find(':'); colon != std::string_view::npos) {
      style = inside.substr(colon + 1);
      inside = inside.substr(0, colon);
    }
    size_t index = 0;
    auto [ptr, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
    std::string text;
    if (ec == std::errc() && ptr == inside.data() + inside.size() && !inside.empty() && index < args.size()) {
      text = FormatNumber(args[index], style);
    }
    if (text.empty()) {
      out.append(format.substr(i, close - i + 1));
    } else {
      out += text;
    }
    i = close;
  }
  return out;
}

NetDataAnalysis& NetDataAnalysis::GetInstance() {
  static NetDataAnalysis* instance = new NetDataAnalysis();
  return *instance;
}

void NetDataAnalysis::SetOpenNetAnalysis(bool bOpen) { m_openAnalysis.store(bOpen); }

bool NetDataAnalysis::GetOpenAnalysis() { return m_openAnalysis.load(); }

void NetDataAnalysis::SendData(std::string_view proto, std::span<const uint8_t> frame) {
  if (GetOpenAnalysis()) GetInstance().AddSendData(proto, static_cast<int64_t>(frame.size()));
}

void NetDataAnalysis::SendData(std::string_view proto, const SpStream& frame) { SendData(proto, frame.Content()); }

void NetDataAnalysis::RecieveData(const SpRpcResult& spResult, const SpStream& spStream) {
  if (!GetOpenAnalysis() || !spResult.Protocol) return;
  GetInstance().AddReceiveData(spResult.Protocol->Name, static_cast<int64_t>(spStream.Content().size()));
}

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

void NetDataAnalysis::AppendSection(const Counts& counts) {
  int64_t total = 0;
  for (const auto& [name, size] : counts) {
    // The name is text, not a format, so it is appended rather than substituted.
    const double args[] = {static_cast<double>(size), static_cast<double>(static_cast<float>(size) / 1024.0f),
                           static_cast<double>(static_cast<float>(size) / 1024.0f / 1024.0f)};
    m_stringBuilder += "Proto:";
    m_stringBuilder += name;
    m_stringBuilder += FormatNetText(",Size:{0}Byte/{1:N3}KB/{2:N6}M    ", args);
    total += size;
  }
  const double totals[] = {static_cast<double>(total), static_cast<double>(static_cast<float>(total) / 1024.0f),
                           static_cast<double>(static_cast<float>(total) / 1024.0f / 1024.0f)};
  m_stringBuilder += "\n";
  m_stringBuilder += FormatNetText(m_totalFormat, totals);
}

std::string NetDataAnalysis::GetDeBugInfo() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_stringBuilder.clear();
  AppendSection(m_sendMsgDic);
  AppendSection(m_receiveMsgDic);
  return m_stringBuilder;
}
