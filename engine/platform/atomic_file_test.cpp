#include "engine/platform/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("atomic_file_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
  }
  fs::path m_dir;
};

TEST_F(AtomicFileTest, CreatesAndReplacesKeepingTheMode) {
  fs::path file = m_dir / "版本.txt";
  ASSERT_TRUE(WriteFileAtomically(file, std::string_view("1.0.0")).Ok());
  EXPECT_EQ(ReadWholeFile(file).bytes, "1.0.0");
  ::chmod(file.c_str(), 0640);

  std::string big(300000, 'x');
  big[123456] = '\0';
  FileResult result = WriteFileAtomically(file, big);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.path, file);
  EXPECT_EQ(ReadWholeFile(file).bytes, big);
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheOldFileIntact) {
  fs::path file = m_dir / "settings.json";
  ASSERT_TRUE(WriteFileAtomically(file, std::string_view("old contents")).Ok());

  // A file-size limit makes write() fail part way (EFBIG), as a full disk would.
  auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileResult result = WriteFileAtomically(file, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousSignal);

  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.path, file);
  EXPECT_THAT(result.error, ::testing::HasSubstr("writing failed for " + file.string()));
  EXPECT_THAT(result.error, ::testing::HasSubstr("too large"));
  EXPECT_EQ(ReadWholeFile(file).bytes, "old contents");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, ErrorsNameThePathAndTheReason) {
  fs::path missing = m_dir / "no_such_folder" / "f.txt";
  FileResult result = WriteFileAtomically(missing, std::string_view("x"));
  EXPECT_FALSE(result.Ok());
  EXPECT_THAT(result.error, ::testing::HasSubstr(missing.string()));
  EXPECT_THAT(result.error, ::testing::HasSubstr("No such file or directory"));

  // The target is a folder: rename fails and the folder and its contents stay.
  fs::create_directories(m_dir / "taken" / "inner");
  result = WriteFileAtomically(m_dir / "taken", std::string_view("x"));
  EXPECT_THAT(result.error, ::testing::HasSubstr("renaming into place failed"));
  EXPECT_TRUE(fs::is_directory(m_dir / "taken" / "inner"));
  EXPECT_EQ(EntryCount(), 1u);

  FileReadResult read = ReadWholeFile(missing);
  EXPECT_FALSE(read.Ok());
  EXPECT_THAT(read.error, ::testing::HasSubstr(missing.string()));
}

}  // namespace
}  // namespace engine
