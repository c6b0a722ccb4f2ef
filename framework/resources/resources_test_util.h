#pragma once
// Real folders, real bundles and captured log lines for the resource tests.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/zip_writer.h"
#include "engine/settings/settings_store.h"

namespace restest {

namespace fs = std::filesystem;

// Every engine log line written while it lives.
class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      std::lock_guard lock(m_mutex);
      m_lines.emplace_back(type, text);
    });
  }
  ~LogCapture() {
    engine::Log::Unsubscribe(m_id);
    engine::Log::SetTerminalOutput(true);
  }
  std::vector<std::string> Lines(engine::LogType type) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [t, text] : m_lines)
      if (t == type) out.push_back(text);
    return out;
  }
  std::vector<std::string> Errors() const { return Lines(engine::LogType::Error); }
  // Lines of any type equal to text.
  int Count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.second == text; }));
  }
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<engine::LogType, std::string>> m_lines;
  engine::Log::SubscriptionId m_id = 0;
};

inline fs::path FreshDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("fw_resources_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A bundle at `path` whose entries are "Assets/AssetsPackage/" + each uri.
inline void WriteBundle(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& assets) {
  fs::create_directories(path.parent_path());
  auto writer = engine::ZipWriter::Create(path);
  ASSERT_TRUE(writer.Ok()) << writer.Error();
  for (const auto& [uri, text] : assets) {
    engine::Status added = writer->AddBytes("Assets/AssetsPackage/" + uri, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(added.Ok()) << added.Error();
  }
  engine::Status committed = writer->Commit();
  ASSERT_TRUE(committed.Ok()) << committed.Error();
}

// For a test program whose tests share the settings store: the store opens once per process,
// in the data folder current at its first use, so this points the data folders at a fresh
// folder and opens the store there before any test runs. Register it with
// ::testing::AddGlobalTestEnvironment(new restest::SettingsEnvironment("name")).
class SettingsEnvironment : public ::testing::Environment {
 public:
  explicit SettingsEnvironment(std::string name) : m_name(std::move(name)) {}
  void SetUp() override {
    m_root = FreshDir(m_name);
    engine::DataPaths::SetCurrent({m_root / "data", m_root / "packaged", m_root / "builtin"});
    (void)engine::SettingsStore::Shared();
  }
  void TearDown() override { fs::remove_all(m_root); }
  const fs::path& Root() const { return m_root; }

 private:
  std::string m_name;
  fs::path m_root;
};

// Points the process's data folders at a fresh folder for one test; restores them after.
class DataFolders {
 public:
  explicit DataFolders(const std::string& name) : m_saved(engine::DataPaths::Current()), m_root(FreshDir(name)) {
    engine::DataPaths::SetCurrent({m_root / "data", m_root / "packaged", m_root / "builtin"});
  }
  ~DataFolders() {
    engine::DataPaths::SetCurrent(m_saved);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  fs::path Update() const { return m_root / "data" / "update"; }
  fs::path Ext() const { return m_root / "data" / "ext"; }
  fs::path Packaged() const { return m_root / "packaged" / "res"; }
  const fs::path& Root() const { return m_root; }

 private:
  engine::DataPaths m_saved;
  fs::path m_root;
};

}  // namespace restest

namespace restest {

// A mono 16-bit PCM WAV of the given samples.
inline std::string MakeWav(const std::vector<int16_t>& samples, int rate = 8000) {
  std::string out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  put(36 + data, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * 2), 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(data, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace restest
