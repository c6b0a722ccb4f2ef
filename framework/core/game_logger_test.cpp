/*
 * Checks the logging facade from the outside, by what reaches an engine log subscriber and what
 * lands in the file. The fixture records text and type in m_seen for the tests on switches,
 * assertions and formatting. File names are tested on hand-filled times, without the clock. The
 * last test runs Init on a temporary folder, logs from two threads, reads the file back and then
 * moves logging to a second folder.
 */
#include "framework/core/game_logger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace {

namespace fs = std::filesystem;

struct Seen {
  std::string text;
  engine::LogType type;
};

class GameLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeAnyThread(
        [this](const std::string& text, const std::string&, engine::LogType type) { m_seen.push_back({text, type}); });
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_id);
    // The switches are process-wide and tests turn them off, so they are set back on for whatever
    // runs next.
    GameLogger::s_debugLogEnable = true;
    GameLogger::s_warningLogEnable = true;
    GameLogger::s_errorLogEnable = true;
    engine::Log::SetTerminalOutput(true);
  }
  // Has no lock, so tests on this fixture must log from the test thread.
  std::vector<Seen> m_seen;
  engine::Log::SubscriptionId m_id = 0;
};

TEST_F(GameLoggerTest, SwitchesGateTheirLevels) {
  // Pairs a switch with a call it must gate and the severity that call must produce; captureless
  // lambdas convert to the plain function pointer.
  struct Case {
    std::atomic<bool>* sw;
    void (*log)();
    engine::LogType type;
  } cases[] = {
      {&GameLogger::s_debugLogEnable, [] { GameLogger::Log("m"); }, engine::LogType::Log},
      {&GameLogger::s_debugLogEnable, [] { GameLogger::LogGreen("m"); }, engine::LogType::Log},
      {&GameLogger::s_debugLogEnable, [] { GameLogger::LogCyan("m"); }, engine::LogType::Log},
      {&GameLogger::s_warningLogEnable, [] { GameLogger::LogWarning("m"); }, engine::LogType::Warning},
      {&GameLogger::s_errorLogEnable, [] { GameLogger::LogError("m"); }, engine::LogType::Error},
  };
  for (const auto& c : cases) {
    // Each case starts empty, so the count of one below can come only from the call made with the
    // switch back on.
    m_seen.clear();
    *c.sw = false;
    c.log();
    EXPECT_TRUE(m_seen.empty());
    *c.sw = true;
    c.log();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].type, c.type);
    EXPECT_EQ(m_seen[0].text, "m") << "colour helpers add no markup";
  }
}

TEST_F(GameLoggerTest, DebugOffStillLetsErrorsThrough) {
  GameLogger::s_debugLogEnable = false;
  GameLogger::LogGreen("milestone");
  GameLogger::LogError("failure");
  ASSERT_EQ(m_seen.size(), 1u);
  EXPECT_EQ(m_seen[0].text, "failure");
}

TEST_F(GameLoggerTest, AssertLogsAtErrorLevelAndReturnsItsCondition) {
  EXPECT_TRUE(GameLogger::Assert(true, "never"));
  EXPECT_FALSE(GameLogger::Assert(false, "broken invariant"));
  ASSERT_EQ(m_seen.size(), 1u);
  EXPECT_EQ(m_seen[0].type, engine::LogType::Error);
  GameLogger::s_errorLogEnable = false;
  EXPECT_FALSE(GameLogger::Assert(false, "silent"));
  // Still one entry: with the error switch off the failed assertion returned false but logged
  // nothing.
  EXPECT_EQ(m_seen.size(), 1u);
}

TEST_F(GameLoggerTest, LogFormatSubstitutesAndReportsBadFormats) {
  // Doubled braces are literal, so {{ok}} comes out as {ok}, and F2 turns 1.5 into 1.50.
  GameLogger::LogFormat("{0} took {1:F2}s, {{ok}}", "加载", 1.5);
  // The template pads its array with a dummy 0 but passes a span of one item, so {1} is out of
  // range and gives an error.
  GameLogger::LogFormat("{0} and {1}", 7);
  GameLogger::s_debugLogEnable = false;
  GameLogger::LogFormat("{0}", 1);
  // The good text and the format error make two; the third call was dropped by the debug switch.
  ASSERT_EQ(m_seen.size(), 2u);
  EXPECT_EQ(m_seen[0].text, "加载 took 1.50s, {ok}");
  EXPECT_EQ(m_seen[1].type, engine::LogType::Error);
  EXPECT_NE(m_seen[1].text.find("LogFormat"), std::string::npos) << m_seen[1].text;
}

TEST(GameLoggerFileNameTest, TwelveHourClock) {
  struct Case {
    int hour;
    const char* name;
  } cases[] = {{0, "output_20261223123005.txt"}, {1, "output_20261223013005.txt"},
               {12, "output_20261223123005.txt"}, {13, "output_20261223013005.txt"},
               {23, "output_20261223113005.txt"}};
  for (const auto& c : cases) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 23;
    t.tm_hour = c.hour;
    t.tm_min = 30;
    t.tm_sec = 5;
    EXPECT_EQ(GameLogger::LogFileName(t), c.name) << c.hour;
  }
}

TEST(GameLoggerInitTest, WritesEveryThreadsMessagesToTheLaunchFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path data = fs::temp_directory_path() / ("gamelogger_" + std::to_string(::getpid()));
  fs::remove_all(data);
  engine::Log::SetTerminalOutput(false);
  GameLogger::Init(data.string());
  EXPECT_TRUE(GameLogger::s_logFileSavePath.starts_with((data / "gamelog").string() + "//output_"))
      << GameLogger::s_logFileSavePath;
  GameLogger::LogError("中文错误");
  // Joined at once, so the warning has been written before the file is read.
  std::thread([] { GameLogger::LogWarning("from a pool thread"); }).join();
  // Readable straight away, because the writer closes the file after each message.
  std::ifstream in(GameLogger::s_logFileSavePath);
  std::stringstream text;
  text << in.rdbuf();
  // Only one line feed is expected here, since an error's stack trace comes between its text and
  // the blank line.
  EXPECT_NE(text.str().find("中文错误\n"), std::string::npos);
  // A warning carries no stack trace, so its own line feed is followed directly by the one that
  // ends the entry.
  EXPECT_NE(text.str().find("from a pool thread\n\n"), std::string::npos);
  GameLogger::Init((data / "second").string());
  GameLogger::Log("moved");
  std::ifstream first((data / "gamelog").string() + "/" + fs::path(GameLogger::s_logFileSavePath).filename().string());
  std::stringstream firstText;
  firstText << first.rdbuf();
  EXPECT_EQ(firstText.str().find("moved"), std::string::npos) << "only the current file gets new lines";
  fs::remove_all(data);
  engine::Log::SetTerminalOutput(true);
}

}  // namespace
