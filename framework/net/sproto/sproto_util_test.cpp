/*
 * Pins the exact text of the dumps, down to trailing spaces and line breaks, so a format change
 * shows up here. Objects and byte arrays are formatted directly, while the stream dump is read
 * back through SpLogCapture. The last test also covers Assert and the data path, which it leaves
 * set for the process.
 */
#include "framework/net/sproto/sproto_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/net/sproto/sp_log_capture.h"

namespace {

TEST(SprotoUtil, DumpLineSeparatesTheHalvesOfALine) {
  uint8_t bytes[16];
  // The last byte is 0xAB so that both hex digits are letters and their upper case is checked.
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i == 15 ? 0xAB : i);
  EXPECT_EQ(SprotoUtil::DumpLine(bytes, 10), "00 01 02 03 04 05 06 07 - 08 09 \n");
  EXPECT_EQ(SprotoUtil::DumpLine(bytes, 16), "00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E AB \n");
  EXPECT_EQ(SprotoUtil::DumpLine(bytes, 8), "00 01 02 03 04 05 06 07 \n");
}

TEST(SprotoUtil, AddTabAppendsTabs) {
  std::string text = "x";
  SprotoUtil::AddTab(text, 7);
  EXPECT_EQ(text, "x\t\t\t\t\t\t\t");
  SprotoUtil::AddTab(text, -2);
  EXPECT_EQ(text, "x\t\t\t\t\t\t\t");
}

TEST(SprotoUtil, DumpFormat) {
  EXPECT_EQ(SprotoUtil::DumpText(nullptr), "SpObject obj == null");
  auto keys = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"a", "b", "c"});
  SpObject dict = SpObject::CreateWithKeys(keys);
  // Inserted c before a, yet the dump lists a first, following the key list; b has no value and is
  // not printed.
  dict.Insert("c", SpObject(SpObject::ArgType::Array, {1, true}));
  dict.Insert("a", SpObject(SpObject::ArgType::Table, {"z", SpObject(), "y", "s"}));
  EXPECT_EQ(SprotoUtil::DumpText(&dict),
            "<table>\n"
            "\t<key : a>\n"
            "\t<table>\n"
            "\t\t<key : y>\n"
            "\t\ts\n"
            "\t\t<key : z>\n"
            "\t\t<null>\n"
            "\t<key : c>\n"
            "\t<array>\n"
            "\t\t1\n"
            "\t\ttrue\n");
}

TEST(SprotoUtil, DumpStreamLogsSixteenBytesALine) {
  SpLogCapture log;
  SpStream stream(32);
  for (int i = 0; i < 20; ++i) stream.Write(static_cast<uint8_t>(i));
  // Writing left the position after the 20 bytes; the dump starts from the position, so it must go
  // back first.
  stream.Rewind();
  SprotoUtil::DumpStream(stream);
  EXPECT_THAT(log.Infos(), ::testing::ElementsAre("00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E 0F \n", "10 11 12 13 \n"));
  EXPECT_THROW(SprotoUtil::Assert(false), std::logic_error);
  SprotoUtil::SetDataPath("/data");
  EXPECT_EQ(SprotoUtil::GetFullPath("a/b.txt"), "/data/a/b.txt");
}

}  // namespace
