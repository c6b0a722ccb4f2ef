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
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("1.0.0")).Ok());
  EXPECT_EQ(ReadWholeFile(file).Value(), "1.0.0");
  ::chmod(file.c_str(), 0640);

  std::string big(300000, 'x');
  big[123456] = '\0';
  Status result = WriteFileAtomic(file, big);
  ASSERT_TRUE(result.Ok()) << result.Error();
  EXPECT_EQ(ReadWholeFile(file).Value(), big);
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheOldFileIntact) {
  fs::path file = m_dir / "settings.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("old contents")).Ok());

  // A file-size limit makes write() fail part way (EFBIG), as a full disk would.
  auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Status result = WriteFileAtomic(file, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousSignal);

  EXPECT_FALSE(result.Ok());
  EXPECT_THAT(result.Error(), ::testing::HasSubstr(file.string()));
  EXPECT_THAT(result.Error(), ::testing::HasSubstr("too large"));
  EXPECT_EQ(ReadWholeFile(file).Value(), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, ErrorsNameThePathAndTheReason) {
  fs::path missing = m_dir / "no_such_folder" / "f.txt";
  Status result = WriteFileAtomic(missing, std::string_view("x"));
  EXPECT_FALSE(result.Ok());
  EXPECT_THAT(result.Error(), ::testing::HasSubstr(missing.string()));
  EXPECT_THAT(result.Error(), ::testing::HasSubstr("No such file or directory"));

  // The target is a folder: rename fails and the folder and its contents stay.
  fs::create_directories(m_dir / "taken" / "inner");
  result = WriteFileAtomic(m_dir / "taken", std::string_view("x"));
  EXPECT_THAT(result.Error(), ::testing::HasSubstr("cannot replace"));
  EXPECT_TRUE(fs::is_directory(m_dir / "taken" / "inner"));
  EXPECT_EQ(EntryCount(), 1u);

  auto read = ReadWholeFile(missing);
  EXPECT_FALSE(read.Ok());
  EXPECT_THAT(read.Error(), ::testing::HasSubstr(missing.string()));
}

}  // namespace
}  // namespace engine
