#pragma once
// Fixtures of the hot update tests: per-case data folders with a built-in "version" resource,
// one ordered trace of log lines, callbacks and requests, real zip packs, and an in-memory
// update site whose server behaviour each case scripts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/file_test_util.h"
#include "engine/platform/zip_writer.h"
#include "framework/hotupdate/update_transport.h"

namespace hotupdate_test {

namespace fs = std::filesystem;

// Everything that happened, in order: "log: ...", "error: ...", "warn: ...", callbacks as
// the case records them, and "GET url" requests.
class Trace {
 public:
  void Add(std::string line) {
    std::lock_guard lock(m_lock);
    m_lines.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  // Lines that start with prefix, in order.
  std::vector<std::string> Only(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines()) {
      if (line.starts_with(prefix)) out.push_back(line);
    }
    return out;
  }
  bool Has(std::string_view line) const {
    for (const std::string& l : Lines()) {
      if (l == line) return true;
    }
    return false;
  }
  void Clear() {
    std::lock_guard lock(m_lock);
    m_lines.clear();
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_lines;
};

using engine::testing::ReadText;
using engine::testing::WriteText;

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A zip of (name, content) entries, written as given (escaping names included).
inline std::string MakePack(const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::path path = fs::temp_directory_path() / ("hotupdate_pack_" + std::to_string(::getpid()) + ".zip");
  auto writer = engine::ZipWriter::Create(path);
  for (const auto& [name, content] : entries) EXPECT_TRUE(writer->AddBytes(name, Bytes(content)).Ok()) << name;
  EXPECT_TRUE(writer->Commit().Ok());
  std::string bytes = ReadText(path);
  fs::remove(path);
  return bytes;
}

inline std::string Md5Hex(std::string_view bytes) {
  return engine::crypto::ToHex(engine::crypto::Md5(engine::crypto::AsBytes(bytes)));
}

// A fixed Ed25519 key in the publisher's place: the public half for the client's settings,
// signatures of what a test site serves, in hexadecimal or as the 64 raw bytes.
class TestSigningKey {
 public:
  explicit TestSigningKey(char seedByte) : m_seed(32, seedByte) {}
  std::string PublicKeyHex() const { return engine::crypto::ToHex(*engine::crypto::Ed25519DerivePublicKey(Seed())); }
  std::string SignHex(std::string_view bytes) const { return engine::crypto::ToHex(Signature(bytes)); }
  std::string SignRaw(std::string_view bytes) const {
    engine::crypto::Ed25519Signature signature = Signature(bytes);
    return {signature.begin(), signature.end()};
  }

 private:
  engine::crypto::ByteView Seed() const { return engine::crypto::AsBytes(m_seed); }
  engine::crypto::Ed25519Signature Signature(std::string_view bytes) const {
    return *engine::crypto::Ed25519Sign(Seed(), engine::crypto::AsBytes(bytes));
  }
  std::string m_seed;
};

// Per-case folders, the built-in version resource and a log subscription into a trace.
class HotUpdateFolders : public ::testing::Test {
 public:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("hotupdate_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "builtin");
    engine::DataPaths::SetCurrent({m_root / "data", m_root / "packaged", m_root / "builtin"});
    SetBuiltInVersion("1.0.0.0", "1.0.0.0");
    engine::Log::SetTerminalOutput(false);
    m_subscription = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      const char* kind = type == engine::LogType::Error ? "error: " : type == engine::LogType::Warning ? "warn: " : "log: ";
      trace.Add(kind + text);
    });
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_subscription);
    engine::Log::SetTerminalOutput(true);
    fs::remove_all(m_root);
  }

  void SetBuiltInVersion(std::string_view app, std::string_view res) {
    WriteText(m_root / "builtin" / "version.json",
              std::string(R"({"app_version":")") + std::string(app) + R"(","res_version":")" + std::string(res) + "\"}");
    engine::Resources::SetFolder(m_root / "builtin");
  }
  fs::path Writable() const { return m_root / "data"; }
  fs::path UpdateFolder() const { return m_root / "data" / "update"; }

  Trace trace;
  fs::path m_root;
  engine::Log::SubscriptionId m_subscription = 0;
};

// What one URL of the in-memory site does.
struct SiteFile {
  std::string body;
  long status = 200;             // outside 2xx: the request fails as a protocol error
  bool ignoreRange = false;      // answers 200 with the whole body to a Range request
  int64_t wrongRangeStart = -1;  // >= 0: answers a Range request with a 206 from here
  int64_t dropAfter = -1;        // >= 0: the body fails after this many bytes
  int64_t holdAfter = -1;        // >= 0: the body stalls after this many bytes until closed
  bool unreachable = false;      // connection error
  int corruptTimes = 0;          // the next N full downloads have their first byte flipped
};

class MemoryBody : public PackStream {
 public:
  MemoryBody(std::string bytes, int64_t dropAfter, int64_t holdAfter = -1)
      : m_bytes(std::move(bytes)), m_dropAfter(dropAfter), m_holdAfter(holdAfter) {}
  engine::Outcome<size_t> Read(std::span<std::byte> buffer) override {
    while (m_holdAfter >= 0 && m_at >= static_cast<size_t>(m_holdAfter) && !m_closed.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_closed.load()) return engine::Fail("stream closed");
    size_t limit = m_bytes.size();
    if (m_dropAfter >= 0 && static_cast<size_t>(m_dropAfter) < limit) limit = static_cast<size_t>(m_dropAfter);
    if (m_at >= limit) {
      if (limit < m_bytes.size()) return engine::Fail("connection dropped");
      return size_t{0};
    }
    size_t n = std::min(buffer.size(), limit - m_at);
    if (m_holdAfter >= 0 && m_at < static_cast<size_t>(m_holdAfter)) n = std::min(n, static_cast<size_t>(m_holdAfter) - m_at);
    std::memcpy(buffer.data(), m_bytes.data() + m_at, n);
    m_at += n;
    return n;
  }
  void Close() override { m_closed.store(true); }

 private:
  std::string m_bytes;
  int64_t m_dropAfter;
  int64_t m_holdAfter;
  size_t m_at = 0;
  std::atomic<bool> m_closed{false};
};

class MemorySite : public UpdateTransport {
 public:
  explicit MemorySite(Trace& trace) : m_trace(trace) {}

  SiteFile& operator[](const std::string& url) { return m_files[url]; }

  FetchedText FetchText(const std::string& url, int) override {
    m_trace.Add("GET " + url);
    auto it = m_files.find(url);
    if (it == m_files.end()) return {kProtocolError, 404, "GET " + url + ": status 404", {}};
    const SiteFile& file = it->second;
    if (file.unreachable) return {kConnectionError, 0, "GET " + url + ": connection refused", {}};
    if (file.status < 200 || file.status > 299) {
      return {kProtocolError, file.status, "GET " + url + ": status " + std::to_string(file.status), {}};
    }
    return {kRequestOk, file.status, {}, file.body};
  }

  OpenedStream OpenStream(const std::string& url, std::optional<int64_t> rangeStart, int) override {
    m_trace.Add("GET " + url + (rangeStart ? " bytes=" + std::to_string(*rangeStart) + "-" : ""));
    auto it = m_files.find(url);
    if (it == m_files.end()) return {kProtocolError, 404, "GET " + url + ": status 404", false, nullptr};
    SiteFile& file = it->second;
    if (file.unreachable) return {kConnectionError, 0, "GET " + url + ": connection refused", false, nullptr};
    if (file.status < 200 || file.status > 299) {
      return {kProtocolError, file.status, "GET " + url + ": status " + std::to_string(file.status), false, nullptr};
    }
    std::string body = file.body;
    if (file.corruptTimes > 0 && !rangeStart) {
      --file.corruptTimes;
      body[0] = static_cast<char>(body[0] ^ 0xff);
    }
    int64_t dropAfter = file.dropAfter;
    file.dropAfter = -1;  // the fault strikes once
    if (rangeStart && !file.ignoreRange) {
      int64_t start = file.wrongRangeStart >= 0 ? file.wrongRangeStart : *rangeStart;
      if (start >= static_cast<int64_t>(body.size())) {
        return {kProtocolError, 416, "GET " + url + ": status 416", false, nullptr};
      }
      return {kRequestOk, 206, {}, start == *rangeStart,
              std::make_shared<MemoryBody>(body.substr(static_cast<size_t>(start)), dropAfter)};
    }
    return {kRequestOk, 200, {}, false, std::make_shared<MemoryBody>(body, dropAfter, file.holdAfter)};
  }

 private:
  Trace& m_trace;
  std::map<std::string, SiteFile> m_files;
};

}  // namespace hotupdate_test
