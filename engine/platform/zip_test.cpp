/*
 * Exercises zip extraction, reading and writing against real archives on disk, and the entry-name
 * rules on their own. The extraction tests follow one path: MakeZip writes an archive with libzip,
 * ZipReader opens it, ExtractZip or ExtractZipEntry unpacks it, and the test then looks at the
 * error text and at what is left in the folder. Tests built on ZipTest keep their files under
 * m_dir, so a stray write shows up in FilesOutsideArchives. Errors are matched by fragment:
 * wording around a fragment may change, but the tested name, path or reason must stay in it.
 */
#include "engine/platform/zip_extract.h"
#include "engine/platform/zip_reader.h"
#include "engine/platform/zip_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/platform/file_test_util.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadText;
using testing::WriteText;

// Copies by length, so zero bytes inside an archive survive. The result also outlives a temporary
// string passed in, as in Bytes(ReadText(zip)).
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Every test gets its own folder, removed afterwards.
class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart and the test name keeps the tests of one process
    // apart. Ids are reused over time, so whatever an earlier run left under this name is removed
    // first.
    m_dir = fs::temp_directory_path() / ("zip_test_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // One entry for MakeZip. A name ending in '/' becomes a folder and its data is ignored; for a
  // symlink the data is the link's target. The name must not be empty, because MakeZip looks at
  // its last character.
  struct RawEntry {
    std::string name;
    std::string data;
    bool symlink = false;
  };

  // Built with libzip directly, so names and attributes are exactly what an attacker writes.
  fs::path MakeZip(const std::string& file, const std::vector<RawEntry>& entries, bool store = false) {
    fs::path path = m_dir / file;
    int code = 0;
    // ZIP_TRUNCATE replaces an archive of the same name, which lets a loop reuse one file name row
    // after row.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
      // The final 0 leaves ownership of the data with the caller: the source points into
      // `entries`, which must stay alive until zip_close reads it below.
      zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
      zip_int64_t index = entry.name.back() == '/' ? zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW)
                                                   : zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
      EXPECT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
      // zip_dir_add takes no source, so the one made above still has to be freed here;
      // zip_file_add takes over the source it is given when it succeeds.
      if (entry.name.back() == '/') zip_source_free(source);
      // Stored entries lie in the archive byte for byte, so a test can find a payload in the file
      // and alter it.
      if (store) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
      // The upper 16 bits of the external attributes carry the Unix mode, and ZIP_OPSYS_UNIX says
      // to read them that way. S_IFLNK is 0120000, so with 0777 the mode is 0xA1FF and the
      // attribute word 0xA1FF0000.
      if (entry.symlink)
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // libzip writes the archive here; until this call the entries are only queued.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
  }

  // Every file under m_dir except the archives themselves, relative to m_dir.
  std::vector<std::string> FilesOutsideArchives() const {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(m_dir))
      if (!item.is_directory() && item.path().extension() != ".zip")
        files.push_back(item.path().lexically_relative(m_dir).string());
    // Directory iteration has no defined order; sorting lets callers compare against a fixed list.
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path m_dir;
};

TEST(ZipEntryRelativePath, NormalisesOrRejects) {
  // An empty `error` marks a name that must be accepted, with `relative` as the expected result.
  // In "a/../../x" the `a` goes down one level, the first `..` returns to the root and the second
  // steps above it, so the name is refused; "a/../b.txt" gets back to the root but no higher and
  // becomes "b.txt". "./" yields an empty path, yet an empty name is an error.
  struct Row { std::string_view name; std::string_view relative; std::string_view error; };
  // The NUL row passes its length of 3, since a string_view built from the bare literal would stop
  // at the NUL and test plain "a".
  const Row rows[] = {
      {"a/b.txt", "a/b.txt", ""},
      {"a/./b.txt", "a/b.txt", ""},
      {"a//b.txt", "a/b.txt", ""},
      {"a/../b.txt", "b.txt", ""},
      {"dir\\file.txt", "dir/file.txt", ""},
      {"dir/", "dir", ""},
      {"./", "", ""},
      {"../x", "", "leads out"},
      {"a/../../x", "", "leads out"},
      {"..\\x", "", "leads out"},
      {"a\\..\\..\\x", "", "leads out"},
      {"..", "", "leads out"},
      {"/abs", "", "absolute"},
      {"\\abs", "", "absolute"},
      {"C:\\Windows\\x", "", "drive prefix"},
      {"", "", "empty name"},
      {std::string_view("a\0b", 3), "", "NUL byte"},
  };
  for (const Row& row : rows) {
    auto relative = ZipEntryRelativePath(row.name);
    if (row.error.empty()) {
      ASSERT_TRUE(relative) << row.name << ": " << relative.Error();
      EXPECT_EQ(*relative, row.relative) << row.name;
    } else {
      ASSERT_FALSE(relative) << row.name;
      EXPECT_THAT(relative.Error(), HasSubstr(row.error)) << row.name;
    }
  }
}

TEST_F(ZipTest, EscapingEntriesAreRejectedAndNothingIsWritten) {
  const fs::path out = m_dir / "out";
  // `evil` lands at index 1 of the archive, after a good entry and before one that would pass
  // through "link"; the indices 0 and 1 used below depend on that order. The absolute row points
  // into m_dir, so a write there would be seen by FilesOutsideArchives.
  struct Row { std::string label; RawEntry evil; std::string error; };
  const std::vector<Row> rows = {
      {"parent", {"../x", "evil"}, "leads out"},
      {"absolute", {(m_dir / "abs").string(), "evil"}, "absolute"},
      {"inner parent", {"a/../../x", "evil"}, "leads out"},
      {"backslash parent", {"..\\x", "evil"}, "leads out"},
      {"sibling prefix", {"../out2/x", "evil"}, "leads out"},
      {"symlink", {"link", "../", true}, "symbolic link"},
      {"symlink to absolute", {"abs_link", m_dir.string(), true}, "symbolic link"},
  };
  for (const Row& row : rows) {
    // A good entry before the evil one: the whole archive is checked before anything is written.
    fs::path zip = MakeZip("evil.zip", {{"good.txt", "good"}, row.evil, {"link/x", "through the link"}});
    auto reader = ZipReader::OpenFile(zip);
    ASSERT_TRUE(reader) << reader.Error();
    auto extracted = ExtractZip(*reader, out);
    ASSERT_FALSE(extracted) << row.label;
    EXPECT_THAT(extracted.Error(), HasSubstr(row.error)) << row.label;
    // The name is expected as it stands in the archive, backslashes included, not in its
    // normalised form.
    EXPECT_THAT(extracted.Error(), HasSubstr("\"" + row.evil.name + "\"")) << row.label;
    EXPECT_THAT(FilesOutsideArchives(), ::testing::IsEmpty()) << row.label;

    // The check alone, for callers that skip such entries and go on.
    EXPECT_THAT(ZipEntryTarget(out, reader->Entries()[1]).Error(), HasSubstr(row.error)) << row.label;
    // `out` need not exist at this point, hence weakly_canonical: it resolves the part of the path
    // that exists, including links in the temp folder's own path, and appends the rest.
    EXPECT_EQ(*ZipEntryTarget(out, reader->Entries()[0]), fs::weakly_canonical(out) / "good.txt");

    // Entry by entry (the per-frame path) the evil entry is refused the same way.
    auto one = ExtractZipEntry(*reader, 1, out);
    EXPECT_THAT(one.Error(), HasSubstr(row.error)) << row.label;
    EXPECT_THAT(FilesOutsideArchives(), ::testing::IsEmpty()) << row.label;
  }
}

TEST_F(ZipTest, LinkLeftInsideTheFolderCannotCarryWritesToASiblingWithTheSamePrefix) {
  // "out2" shares the text prefix "out": only a check against "out/" keeps it out. Deeper
  // entries must not create their folders through the link before being refused.
  const char* entries[] = {"link/x", "link/deep/er/x", "link/made/", "inner/../link/new/x"};
  const fs::path out = m_dir / "out";
  fs::create_directories(out);
  fs::create_directories(m_dir / "out2");
  fs::create_directory_symlink(m_dir / "out2", out / "link");
  for (const char* name : entries) {
    for (bool single : {false, true}) {
      SCOPED_TRACE(std::string(name) + (single ? " one entry" : " whole archive"));
      fs::path zip = MakeZip("a.zip", {{name, std::string(name).back() == '/' ? "" : "evil"}});
      auto reader = ZipReader::OpenFile(zip);
      ASSERT_TRUE(reader);
      // Both ways of extracting are reduced to one Status. It starts as success, so if the
      // whole-archive call goes through, nothing is assigned and the assertion below fails.
      Status extracted;
      if (single) {
        extracted = ExtractZipEntry(*reader, 0, out);
      } else if (auto all = ExtractZip(*reader, out); !all) {
        extracted = Fail(all.Error());
      }
      ASSERT_FALSE(extracted);
      EXPECT_THAT(extracted.Error(), HasSubstr("through a link"));
      // is_empty notices new folders too, which FilesOutsideArchives passes over.
      EXPECT_TRUE(fs::is_empty(m_dir / "out2"));
    }
  }
}

// Sizes a phone can hold: one entry, all entries together, and how far an entry inflates.
TEST_F(ZipTest, ArchivesOverTheLimitsAreRefusedBeforeAnythingIsWritten) {
  // Small bounds let short strings cross one limit at a time: 800 + 600 = 1400 bytes fit the total
  // of 1500 while 800 + 800 = 1600 do not, and 1600 bytes in a single entry exceed the 1000
  // allowed for one.
  ZipLimits small;
  small.maxEntryBytes = 1000;
  small.maxTotalBytes = 1500;
  small.maxRatio = 20;
  small.ratioFloorBytes = 100;
  std::string noise;  // barely compressible
  // A linear congruential generator that wraps at 32 bits. The top byte is used because the low
  // bits repeat with short periods. Such data deflates to about its own size, which keeps the
  // ratio limit out of the size cases.
  for (uint32_t x = 1; noise.size() < 800; x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
  // At 20 : 1, 900 zeros would need at least 45 compressed bytes and deflate to far fewer, so they
  // are refused; 90 zeros lie under the floor of 100 and extract in spite of their ratio.
  struct Case {
    const char* label;
    std::vector<RawEntry> entries;
    ZipLimits limits;
    const char* error;  // empty: extracts
  } cases[] = {
      {"within", {{"a", noise}, {"b", noise.substr(0, 600)}}, small, ""},
      {"entry too large", {{"a", noise + noise}}, small, "more than the limit of 1000 bytes per entry"},
      {"total too large", {{"a", noise}, {"b", noise}}, small, "bytes in all, more than the limit of 1500 bytes"},
      {"inflates too far", {{"ok", "x"}, {"zeros", std::string(900, '\0')}}, small, "more than the limit of 20 : 1"},
      {"small zeros under the floor", {{"zeros", std::string(90, '\0')}}, small, ""},
      {"defaults: a 20 MiB run of zeros", {{"zeros", std::string(20 << 20, '\0')}}, ZipLimits{}, "200 : 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A row that extracts leaves `out` behind, and a later row's check that it does not exist
    // would then fail.
    fs::remove_all(m_dir / "out");
    fs::path zip = MakeZip("limits.zip", c.entries);
    auto reader = ZipReader::OpenFile(zip);
    ASSERT_TRUE(reader);
    auto extracted = ExtractZip(*reader, m_dir / "out", {}, c.limits);
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(extracted) << extracted.Error();
      continue;
    }
    ASSERT_FALSE(extracted);
    EXPECT_THAT(extracted.Error(), HasSubstr(c.error));
    EXPECT_THAT(extracted.Error(), HasSubstr(zip.string()));
    EXPECT_FALSE(fs::exists(m_dir / "out")) << "nothing written";
    // Picks out the row that uses the default limits. Read is given no limit of its own here and
    // must refuse the same run of zeros.
    if (c.limits.maxEntryBytes == ZipLimits{}.maxEntryBytes) {
      auto read = reader->Read("zeros");
      ASSERT_FALSE(read);
      EXPECT_THAT(read.Error(), HasSubstr("\"zeros\""));
    }
  }
}

TEST_F(ZipTest, ExtractsTreeOverwritesAndReportsProgress) {
  const fs::path out = m_dir / "update";
  // Writing over this longer text without truncating would leave a tail behind "new", which the
  // comparison below catches.
  WriteText(out / "GUI" / "a.txt", "old contents that are longer than the new");
  std::string big(3 << 20, 'x');  // several stream pieces
  fs::path zip = MakeZip("pack.zip", {{"GUI/", ""}, {"GUI/a.txt", "new"}, {"GUI\\b.txt", "bee"}, {"big.bin", big},
                                      {"empty.txt", ""}});
  auto reader = ZipReader::OpenFile(zip);
  ASSERT_TRUE(reader) << reader.Error();
  std::vector<ZipExtractProgress> seen;
  auto stats = ExtractZip(*reader, out, [&](const ZipExtractProgress& p) { seen.push_back(p); });
  ASSERT_TRUE(stats) << stats.Error();
  // The empty file counts as a file, and the "GUI/" entry counts as a directory although that
  // folder was already there.
  EXPECT_EQ(stats->files, 4u);
  EXPECT_EQ(stats->directories, 1u);
  EXPECT_EQ(ReadText(out / "GUI" / "a.txt"), "new");
  EXPECT_EQ(ReadText(out / "GUI" / "b.txt"), "bee");
  EXPECT_EQ(ReadText(out / "big.bin"), big);
  EXPECT_TRUE(fs::exists(out / "empty.txt"));

  ASSERT_FALSE(seen.empty());
  // Starts at 1 because each report is compared with the one before it: counts may repeat but must
  // not fall.
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].entriesDone, seen[i - 1].entriesDone);
    EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
  }
  EXPECT_EQ(seen.back().entriesDone, 5u);
  EXPECT_EQ(seen.back().entriesTotal, 5u);
  EXPECT_EQ(seen.back().bytesDone, seen.back().bytesTotal);
  // "new" and "bee" give 3 bytes each and the big entry 3145728; the folder and the empty file add
  // nothing, so the total is 3145734.
  EXPECT_EQ(seen.back().bytesTotal, 3u + 3u + big.size());
  EXPECT_GT(seen.size(), 6u);  // pieces of the big entry are reported too
}

TEST_F(ZipTest, CorruptEntryLeavesTheGoodFileInPlace) {
  const fs::path out = m_dir / "out";
  WriteText(out / "data.txt", "good old data");
  const std::string payload = "PAYLOAD-0123456789-PAYLOAD";
  fs::path zip = MakeZip("bad.zip", {{"data.txt", payload}}, /*store=*/true);
  std::string bytes = ReadText(zip);
  size_t at = bytes.find(payload);
  ASSERT_NE(at, std::string::npos);
  // Index 10 of the payload is the character 2, 0x32, which turns into 0x12. The length stays the
  // same, so the archive still opens and the damage surfaces when the entry is extracted.
  bytes[at + 10] ^= 0x20;  // the CRC no longer matches
  // The temporary stream closes at the end of the statement, so the bytes are flushed before the
  // reader opens the file.
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;

  auto reader = ZipReader::OpenFile(zip);
  ASSERT_TRUE(reader) << reader.Error();
  auto extracted = ExtractZip(*reader, out);
  ASSERT_FALSE(extracted);
  EXPECT_THAT(extracted.Error(), HasSubstr("\"data.txt\""));
  EXPECT_THAT(extracted.Error(), HasSubstr("CRC"));
  EXPECT_EQ(ReadText(out / "data.txt"), "good old data");
  EXPECT_EQ(FilesOutsideArchives(), std::vector<std::string>{"out/data.txt"});  // no temporary left
}

TEST_F(ZipTest, ReaderFromFileAndFromBytesAgree) {
  fs::path zip = MakeZip("r.zip", {{"Assets/", ""}, {"Assets/a.txt", "alpha"}, {"b.bin", std::string(1000, 'b')}});
  auto fromFile = ZipReader::OpenFile(zip);
  // The second argument is a label that takes the place of a path in error messages.
  auto fromBytes = ZipReader::OpenBytes(Bytes(ReadText(zip)), "r.zip bytes");
  ASSERT_TRUE(fromFile) << fromFile.Error();
  ASSERT_TRUE(fromBytes) << fromBytes.Error();
  for (const ZipReader* reader : {&*fromFile, &*fromBytes}) {
    ASSERT_EQ(reader->Entries().size(), 3u);
    EXPECT_EQ(reader->Entries()[0].name, "Assets/");
    EXPECT_TRUE(reader->Entries()[0].isDirectory);
    EXPECT_EQ(reader->Entries()[2].size, 1000u);
    EXPECT_EQ(*reader->Read("Assets/a.txt"), Bytes("alpha"));
    ASSERT_NE(reader->Find("b.bin"), nullptr);
    EXPECT_EQ(reader->Find("b.bin")->index, 2u);
    // Lookup is case-sensitive.
    EXPECT_EQ(reader->Find("B.bin"), nullptr);
    EXPECT_THAT(reader->Read("missing.txt").Error(), HasSubstr("no entry \"missing.txt\""));
    // The limit is one byte short of the entry's 1000.
    EXPECT_THAT(reader->Read("b.bin", 999).Error(), HasSubstr("limit"));
    EXPECT_THAT(reader->ReadAt(7).Error(), HasSubstr("no entry 7"));
  }
  EXPECT_THAT(fromBytes->Read("missing.txt").Error(), HasSubstr("r.zip bytes"));
}

TEST_F(ZipTest, DamagedArchivesAreErrorsWithTheReason) {
  fs::path zip = MakeZip("whole.zip", {{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
  const std::string whole = ReadText(zip);
  struct Row { std::string label; std::string bytes; std::string reason; };
  // A zip is located through the end record at its tail. Half a file has lost that record and
  // cutting 5 bytes leaves it incomplete, so both are turned away although their first bytes are
  // intact.
  const Row rows[] = {
      {"empty", "", "Not a zip archive"},
      {"text", "hello, this is not a zip file at all", "Not a zip archive"},
      {"truncated in half", whole.substr(0, whole.size() / 2), "Not a zip archive"},
      {"end record cut", whole.substr(0, whole.size() - 5), "Not a zip archive"},
  };
  for (const Row& row : rows) {
    auto fromBytes = ZipReader::OpenBytes(Bytes(row.bytes), row.label);
    ASSERT_FALSE(fromBytes) << row.label;
    EXPECT_THAT(fromBytes.Error(), HasSubstr(row.label));
    EXPECT_THAT(fromBytes.Error(), HasSubstr(row.reason)) << row.label;
    fs::path file = m_dir / "damaged.bundle";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << row.bytes;
    auto fromFile = ZipReader::OpenFile(file);
    ASSERT_FALSE(fromFile) << row.label;
    EXPECT_THAT(fromFile.Error(), HasSubstr(file.string()));
  }
  EXPECT_THAT(ZipReader::OpenFile(m_dir / "absent.zip").Error(), HasSubstr("No such file"));
}

TEST_F(ZipTest, WriterIsAtomicDeterministicAndRefusesDuplicates) {
  // Runs one fixed sequence for two paths. src/a.txt is rewritten on each run, so its modification
  // time may differ; equal archives therefore show that file times do not get in.
  auto write = [&](const fs::path& path) {
    auto writer = ZipWriter::Create(path);
    EXPECT_TRUE(writer) << writer.Error();
    EXPECT_TRUE(writer->AddBytes("b.txt", Bytes("bee")));
    WriteText(m_dir / "src" / "a.txt", "ay");
    EXPECT_TRUE(writer->AddFile("a.txt", m_dir / "src" / "a.txt", ZipCompression::Store));
    // A refused entry must leave the writer usable: after this duplicate and the missing file
    // below, Commit still succeeds with the two good entries.
    EXPECT_THAT(writer->AddBytes("b.txt", Bytes("again")).Error(), HasSubstr("\"b.txt\""));
    EXPECT_THAT(writer->AddFile("c.txt", m_dir / "src" / "none").Error(), HasSubstr("none"));
    EXPECT_FALSE(fs::exists(path));  // nothing appears before Commit
    EXPECT_TRUE(writer->Commit());
  };
  write(m_dir / "one.zip");
  write(m_dir / "two.zip");
  EXPECT_EQ(ReadText(m_dir / "one.zip"), ReadText(m_dir / "two.zip"));
  auto reader = ZipReader::OpenFile(m_dir / "one.zip");
  ASSERT_TRUE(reader) << reader.Error();
  EXPECT_EQ(*reader->Read("a.txt"), Bytes("ay"));
  EXPECT_EQ(*reader->Read("b.txt"), Bytes("bee"));

  {
    // Goes out of scope without Commit, so its destructor has run before the folder is inspected
    // below.
    auto abandoned = ZipWriter::Create(m_dir / "abandoned.zip");
    ASSERT_TRUE(abandoned);
    ASSERT_TRUE(abandoned->AddBytes("x", Bytes("x")));
  }
  auto empty = ZipWriter::Create(m_dir / "empty.zip");
  // Zero entries take a separate path in Commit, and the result must still open as an archive.
  ASSERT_TRUE(empty && empty->Commit());
  auto emptyReader = ZipReader::OpenFile(m_dir / "empty.zip");
  ASSERT_TRUE(emptyReader) << emptyReader.Error();
  EXPECT_TRUE(emptyReader->Entries().empty());
  for (const auto& item : fs::directory_iterator(m_dir))
    EXPECT_THAT(item.path().filename().string(), ::testing::Not(HasSubstr(".part")));
  EXPECT_FALSE(fs::exists(m_dir / "abandoned.zip"));
}

}  // namespace
}  // namespace engine
