/*
 * These tests run LogFileWriter against real files in a temporary directory of their own and
 * compare the bytes read back with what was written. The fixture empties that directory before and
 * after a test and keeps log output off the terminal meanwhile. Tests of failing writes aim the
 * writer at a folder that does not exist and give it a clock they move by hand. They then create
 * the folder and step the clock by RETRY_AFTER, so that the next Write also brings out the text
 * held back.
 */
#include "framework/core/log_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LogFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running side by side out of each other's files.
    m_dir = fs::temp_directory_path() / ("logwriter_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    engine::Log::SetTerminalOutput(false);
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    engine::Log::SetTerminalOutput(true);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path m_dir;
};

// The stack is written for Error and Exception only; for the other three types it is dropped. An
// entry written straight away ends with a blank line.
TEST_F(LogFileWriterTest, EntryLayoutPerType) {
  LogFileWriter writer((m_dir / "out.txt").string());
  writer.Write("plain", "ignored stack", engine::LogType::Log);
  writer.Write("warned", "ignored", engine::LogType::Warning);
  writer.Write("broke", "at A()\nat B()", engine::LogType::Error);
  writer.Write("threw", "at C()", engine::LogType::Exception);
  writer.Write("assert", "ignored", engine::LogType::Assert);
  EXPECT_EQ(Read(m_dir / "out.txt"),
            "plain\n\n"
            "warned\n\n"
            "broke\nat A()\nat B()\n\n"
            "threw\nat C()\n\n"
            "assert\n\n");
}

TEST_F(LogFileWriterTest, AppendsToAnExistingFile) {
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // writer is built.
  std::ofstream(m_dir / "out.txt") << "earlier launch\n";
  LogFileWriter writer((m_dir / "out.txt").string());
  writer.Write("again", "", engine::LogType::Log);
  EXPECT_EQ(Read(m_dir / "out.txt"), "earlier launch\nagain\n\n");
}

TEST_F(LogFileWriterTest, FailureIsReportedOnceKeptPendingAndWrittenAfterRecovery) {
  auto now = std::chrono::steady_clock::time_point{};
  fs::path folder = m_dir / "gone";
  // The lambda captures now by reference, so assigning to the local moves the writer's time.
  LogFileWriter writer((folder / "out.txt").string(), [&] { return now; });
  std::vector<std::string> errors;
  // The writer's own error report comes back through this callback and is handed to Write again,
  // so a report for each failed write would feed itself.
  auto id = engine::Log::SubscribeAnyThread([&](const std::string& text, const std::string&, engine::LogType type) {
    if (type == engine::LogType::Error) errors.push_back(text);
    writer.Write(text, "", type);  // the writer is itself a subscriber, as in the client
  });
  engine::Log::Info("first");
  engine::Log::Info("second");
  ASSERT_EQ(errors.size(), 1u) << "one report for a run of failures";
  EXPECT_NE(errors[0].find((folder / "out.txt").string()), std::string::npos) << errors[0];
  EXPECT_GT(writer.PendingBytes(), 0u);

  fs::create_directories(folder);
  // The folder exists by now but the clock has not moved, so this entry joins the held text
  // without reaching the file.
  engine::Log::Info("too soon");
  EXPECT_FALSE(fs::exists(folder / "out.txt")) << "backs off until the retry time";
  now += LogFileWriter::RETRY_AFTER;
  engine::Log::Info("third");
  // The callback refers to locals of this test, so it has to be gone before they are.
  engine::Log::Unsubscribe(id);
  std::string text = Read(folder / "out.txt");
  EXPECT_EQ(writer.PendingBytes(), 0u);
  for (const char* line : {"first\n", "second\n", "too soon\n", "third\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(LogFileWriterTest, PendingTextKeepsItsTailBehindOneMarker) {
  auto now = std::chrono::steady_clock::time_point{};
  fs::path folder = m_dir / "missing";
  LogFileWriter writer((folder / "out.txt").string(), [&] { return now; });
  std::string line(1000, 'x');
  // Each entry is over 1000 bytes, so the run adds up to more than 3,000,000, enough that the
  // oldest text has to go and the marker checked below appears.
  for (int i = 0; i < 3000; ++i) writer.Write(line + std::to_string(i), "", engine::LogType::Log);
  EXPECT_LE(writer.PendingBytes(), LogFileWriter::MAX_PENDING_BYTES + 64);

  fs::create_directories(folder);
  now += LogFileWriter::RETRY_AFTER;
  writer.Write("last", "", engine::LogType::Log);
  std::string text = Read(folder / "out.txt");
  EXPECT_TRUE(text.starts_with("[log file writer: ")) << text.substr(0, 80);
  // The marker's opening takes 18 characters, so with a 7-digit count its "bytes dropped]" starts
  // at 26. A search from 40 therefore skips the marker in front and finds only a second one.
  EXPECT_EQ(text.find("bytes dropped]", 40), std::string::npos) << "a single marker";
  EXPECT_NE(text.find(line + "2999\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("last\n\n"));
}

TEST_F(LogFileWriterTest, APendingMessageOverTheBoundKeepsItsTail) {
  auto now = std::chrono::steady_clock::time_point{};
  fs::path folder = m_dir / "missing";
  LogFileWriter writer((folder / "out.txt").string(), [&] { return now; });
  // This single entry is longer than the bound, so dropping older entries cannot help and the cut
  // has to fall among its z's.
  writer.Write(std::string(LogFileWriter::MAX_PENDING_BYTES + 1000, 'z') + "TAIL", "", engine::LogType::Log);

  fs::create_directories(folder);
  now += LogFileWriter::RETRY_AFTER;
  writer.Write("next", "", engine::LogType::Log);
  std::string text = Read(folder / "out.txt");
  EXPECT_TRUE(text.starts_with("[log file writer: ")) << text.substr(0, 80);
  // Just one newline stands between the held entry and the next, unlike entries written one at a
  // time, which are parted by a blank line.
  EXPECT_NE(text.find("zzzzTAIL\nnext\n"), std::string::npos) << text.size();
  // Rules out a cut that saves the last few characters but throws away most of the allowed text.
  EXPECT_GT(text.size(), LogFileWriter::MAX_PENDING_BYTES / 2);
}

TEST_F(LogFileWriterTest, ConcurrentWritersLoseAndTearNothing) {
  constexpr int THREADS = 8;
  constexpr int MESSAGES = 10000;
  LogFileWriter writer((m_dir / "out.txt").string());
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&writer, t] {
      for (int i = 0; i < MESSAGES; ++i)
        writer.Write("t" + std::to_string(t) + " m" + std::to_string(i), "", engine::LogType::Log);
    });
  }
  for (auto& thread : threads) thread.join();

  std::ifstream in(m_dir / "out.txt");
  // next[t] is the message number expected from thread t. Threads may interleave freely, but
  // within one thread a gap, a repeat or a swap breaks the count.
  std::vector<int> next(THREADS, 0);
  std::string line;
  int total = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    int t = -1, i = -1;
    // A line mixed from two writes, such as "t3 mt5 m7", yields one number instead of two.
    ASSERT_EQ(std::sscanf(line.c_str(), "t%d m%d", &t, &i), 2) << "torn line: " << line;
    ASSERT_TRUE(t >= 0 && t < THREADS) << line;
    ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
    ++next[t];
    ++total;
  }
  // Catches messages lost at the end of a thread's run, which no later number would reveal.
  EXPECT_EQ(total, THREADS * MESSAGES);
}

}  // namespace
