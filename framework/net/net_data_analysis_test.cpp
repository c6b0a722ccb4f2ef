/*
 * Checks the number formatting, the counting through the static entry points and the exact text of
 * the report. Tests on the shared instance compare differences from a starting count, because its
 * totals cannot be reset. The layout test uses an instance of its own and can therefore expect
 * absolute figures.
 */
#include "framework/net/net_data_analysis.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/net/sproto/sproto_builtin.h"

namespace {

// The instance is process-wide: each test counts under its own protocol names and checks what
// it added, so a repeated run sees the same.
class NetDataAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_schema = SpTypeManager::Import(c2s::sproto).manager;
    NetDataAnalysis::SetOpenNetAnalysis(true);
  }
  // The switch is static, so leaving it on would carry over into later tests.
  void TearDown() override { NetDataAnalysis::SetOpenNetAnalysis(false); }

  std::shared_ptr<const SpTypeManager> m_schema;
};

TEST(FormatNetText, PlaceholdersAndGroupedNumbers) {
  struct Case {
    const char* format;
    std::vector<engine::FormatArg> args;
    const char* text;
  };
  // The rows cover rounding, digit grouping, a negative number and doubled braces. The row with
  // unusable placeholders must come back unchanged although an argument was given, and percent
  // signs are ordinary text.
  const Case cases[] = {
      {"{0}", {int64_t{12}}, "12"},
      {"{0:N3}", {1205.6318359375f}, "1,205.632"},
      {"{0:N6}", {1.177374839782715f}, "1.177375"},
      {"{0:N3}", {-1234567.0f}, "-1,234,567.000"},
      {"{0:N0}", {999}, "999"},
      {"{0}/{1}", {1, 0.5f}, "1/0.5"},
      {"{{0}} {0}", {3}, "{0} 3"},
      {"{5} {x} {0:Q} {", {1}, "{5} {x} {0:Q} {"},
      {"%s %n {0}", {7}, "%s %n 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNetText(c.format, c.args), c.text) << c.format;
}

TEST_F(NetDataAnalysisTest, CountsFramesAndPayloadsOnlyWhileSwitchedOn) {
  NetDataAnalysis& stats = NetDataAnalysis::GetInstance();
  EXPECT_EQ(&stats, &NetDataAnalysis::GetInstance());

  const int64_t sentBefore = stats.SendCount("count.sayhello");
  const int64_t receivedBefore = stats.ReceiveCount("sayhello");
  const int64_t bigBefore = stats.SendCount("count.big");

  NetDataAnalysis::SetOpenNetAnalysis(false);
  std::vector<uint8_t> frame(20, 1);
  NetDataAnalysis::SendData("off.sayhello", frame);
  // Can expect a plain 0 because this name is only ever sent while the switch is off.
  EXPECT_EQ(stats.SendCount("off.sayhello"), 0);

  NetDataAnalysis::SetOpenNetAnalysis(true);
  NetDataAnalysis::SendData("count.sayhello", frame);
  // A frame in a 2050-byte send stream counts its 20 content bytes, not the capacity.
  SpStream stream(SpStream::DEFAULT_SIZE);
  stream.Write(frame);
  NetDataAnalysis::SendData("count.sayhello", stream);
  // Two sends of 20 bytes each: one passed as plain bytes, one as a stream.
  EXPECT_EQ(stats.SendCount("count.sayhello") - sentBefore, 40);

  SpRpcResult result;
  result.Protocol = m_schema->GetProtocolByName("sayhello");
  SpStream payload(std::vector<uint8_t>(64, 0), 4, 60, 12);
  NetDataAnalysis::RecieveData(result, payload);
  // 12 is the size of the stream's content, although its buffer holds 64 bytes.
  EXPECT_EQ(stats.ReceiveCount("sayhello") - receivedBefore, 12);
  SpRpcResult noProtocol;
  NetDataAnalysis::RecieveData(noProtocol, payload);

  // 64-bit counters do not wrap past 2^31.
  stats.AddSendData("count.big", int64_t{3} << 30);
  // Each addition is 3221225472, so the sum of 6442450944 would not fit in 32 bits, even unsigned.
  stats.AddSendData("count.big", int64_t{3} << 30);
  EXPECT_EQ(stats.SendCount("count.big") - bigBefore, int64_t{6} << 30);
}

TEST(NetDataAnalysisText, Layout) {
  NetDataAnalysis stats;
  const std::string zeroTotal = "Total:0Byte/0.000KB/0.000000M";
  // With nothing counted, both sections still print their line break and a zero total.
  EXPECT_EQ(stats.GetDeBugInfo(), "\n" + zeroTotal + "\n" + zeroTotal);

  // Added directly to the instance, which works without turning the switch on.
  stats.AddSendData("sayhello", 1234567);
  stats.AddSendData("heartbeat", 20);
  stats.AddReceiveData("sayhello", 12);
  // The sent total is 1234567 + 20 = 1234587 bytes, and 1234587 / 1024 gives 1,205.651 KB. The
  // received section starts straight after it on the same line.
  const std::string expected =
      "Proto:sayhello,Size:1234567Byte/1,205.632KB/1.177375M    "
      "Proto:heartbeat,Size:20Byte/0.020KB/0.000019M    "
      "\nTotal:1234587Byte/1,205.651KB/1.177394M"
      "Proto:sayhello,Size:12Byte/0.012KB/0.000011M    "
      "\nTotal:12Byte/0.012KB/0.000011M";
  EXPECT_EQ(stats.GetDeBugInfo(), expected);
  // A second call gives the same text, so building the report neither resets the totals nor keeps
  // the earlier text.
  EXPECT_EQ(stats.GetDeBugInfo(), expected);

  // The localised total format; a protocol name is never read as a format.
  stats.SetTotalFormat("{0} B = {1:N1} KB {{}}");
  stats.AddReceiveData("{0}%s", 1);
  // The received total is now 12 + 1 = 13 bytes, which is about 0.013 KB and rounds to 0.0 with
  // one decimal.
  EXPECT_EQ(stats.GetDeBugInfo(),
            "Proto:sayhello,Size:1234567Byte/1,205.632KB/1.177375M    "
            "Proto:heartbeat,Size:20Byte/0.020KB/0.000019M    "
            "\n1234587 B = 1,205.7 KB {}"
            "Proto:sayhello,Size:12Byte/0.012KB/0.000011M    "
            "Proto:{0}%s,Size:1Byte/0.001KB/0.000001M    "
            "\n13 B = 0.0 KB {}");
}

TEST_F(NetDataAnalysisTest, ConcurrentSendersAreAllCounted) {
  NetDataAnalysis& stats = NetDataAnalysis::GetInstance();
  const int64_t before = stats.SendCount("threads.hb");
  std::vector<uint8_t> frame(7, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) NetDataAnalysis::SendData("threads.hb", frame);
    });
  }
  // Builds reports while the senders may still be adding, so reading and writing compete for the
  // lock.
  for (int i = 0; i < 50; ++i) (void)stats.GetDeBugInfo();
  for (auto& thread : threads) thread.join();
  // The threads are joined first, so all 4000 sends of 7 bytes are in: 28000.
  EXPECT_EQ(stats.SendCount("threads.hb") - before, 4 * 1000 * 7);
}

}  // namespace
