/*
 * Checks file replacement against the real file system, in a fresh folder for each test. The tests
 * cover contents and mode after a replacement, a write stopped by a size limit, the text of
 * errors, and each replaceable system call failing in turn. After a failure they look for an error
 * that gives the cause, an untouched target and no leftover temporary file.
 */
#include "engine/platform/atomic_file.h"
#include "engine/platform/atomic_file_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart; remove_all clears what an earlier
    // run with the same id left.
    m_dir = fs::temp_directory_path() /
            ("atomic_file_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Counts direct entries only, so 1 means the target alone with no temporary file beside it.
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

  // Larger than the 65536-byte read buffer, so ReadWholeFile has to join five pieces; the zero
  // byte would cut the contents short if they were handled as a C string.
  std::string big(300000, 'x');
  big[123456] = '\0';
  Status result = WriteFileAtomic(file, big);
  ASSERT_TRUE(result.Ok()) << result.Error();
  EXPECT_EQ(ReadWholeFile(file).Value(), big);
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // 0640 differs from the 0644 that Open asks for, so it must have come from the old file.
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
  // Only the soft limit drops, so it can be raised again afterwards. The first write gets 4096 of
  // the 100000 bytes through and the next one fails, which exercises the loop in Write. SIGXFSZ is
  // ignored because its default action ends the process.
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
  // The temporary file is written beside the folder without trouble and only the rename fails; the
  // one entry left is the folder itself.
  result = WriteFileAtomic(m_dir / "taken", std::string_view("x"));
  EXPECT_THAT(result.Error(), ::testing::HasSubstr("cannot replace"));
  EXPECT_TRUE(fs::is_directory(m_dir / "taken" / "inner"));
  EXPECT_EQ(EntryCount(), 1u);

  auto read = ReadWholeFile(missing);
  EXPECT_FALSE(read.Ok());
  EXPECT_THAT(read.Error(), ::testing::HasSubstr(missing.string()));
}

// Each system call of a write fails in turn, as a full disk, a lost NFS server or a folder
// turned read-only would make it: the target stays, the temporary goes, and the descriptor is
// closed exactly once (a second close could hit a file another thread has just opened).
enum class FailingCall { Write, Fsync, Close, Rename };

// The call table holds plain function pointers, so the state has to be static: failing picks the
// call that reports EIO, and closed records each descriptor passed to Close.
struct FakeCalls {
  static inline FailingCall failing;
  static inline std::vector<int> closed;
  static ssize_t Write(int fd, const void* data, size_t size) {
    if (failing == FailingCall::Write) return errno = EIO, -1;
    return ::write(fd, data, size);
  }
  static int Fsync(int fd) { return failing == FailingCall::Fsync ? (errno = EIO, -1) : ::fsync(fd); }
  static int Close(int fd) {
    closed.push_back(fd);
    int result = ::close(fd);  // close releases the number even when it reports an error
    return failing == FailingCall::Close ? (errno = EIO, -1) : result;
  }
  // The failing case leaves the temporary file in place, so Discard has to delete it.
  static int Rename(const char* from, const char* to) {
    return failing == FailingCall::Rename ? (errno = EIO, -1) : std::rename(from, to);
  }
};

TEST_F(AtomicFileTest, EachFailingCallKeepsTheTargetAndClosesOnce) {
  const std::pair<FailingCall, const char*> cases[] = {
      {FailingCall::Write, "write"}, {FailingCall::Fsync, "fsync"},
      {FailingCall::Close, "close"}, {FailingCall::Rename, "rename"}};
  fs::path file = m_dir / "profile.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("old contents")).Ok());
  AtomicFileCalls saved = CurrentAtomicFileCalls();
  for (auto [failing, name] : cases) {
    SCOPED_TRACE(name);
    FakeCalls::failing = failing;
    FakeCalls::closed.clear();
    CurrentAtomicFileCalls() = {&FakeCalls::Write, &FakeCalls::Fsync, &FakeCalls::Close, &FakeCalls::Rename};
    Status result = WriteFileAtomic(file, std::string_view("new contents"));
    CurrentAtomicFileCalls() = saved;

    EXPECT_FALSE(result.Ok());
    EXPECT_THAT(result.Error(), ::testing::HasSubstr(file.string()));
    EXPECT_THAT(result.Error(), ::testing::HasSubstr(std::strerror(EIO)));
    EXPECT_EQ(ReadWholeFile(file).Value(), "old contents");
    EXPECT_EQ(EntryCount(), 1u);
    // In the Write and Fsync cases the one close comes from Discard; in the Close and Rename cases
    // it comes from Commit, which sets m_fd to -1 so that Discard skips it.
    EXPECT_EQ(FakeCalls::closed.size(), 1u);
  }
}

}  // namespace
}  // namespace engine
