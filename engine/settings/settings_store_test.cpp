/*
 * Exercises the store against real files: a test writes through one store, lets its scope end, and
 * then reads the file through a second store, so the values checked come from disk and not from
 * memory. The fixture gives each test its own folder and collects error-level log texts.
 * TakeErrors hands these over and empties the list, so a count covers only the time since the last
 * call. States that the store's own calls cannot produce are made by writing bytes to the file, by
 * plain SQLite or by file attributes.
 */
#include "engine/settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders.
    m_dir = fs::temp_directory_path() /
            ("settings_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a killed run could otherwise supply old values.
    fs::remove_all(m_dir);
    // "nested" is not created here, so the store has to create the folder itself.
    m_file = m_dir / "nested" / "settings.sqlite";
    Log::SetTerminalOutput(false);
    // The callback may run on a thread other than the test's, hence the lock around m_errors here
    // and in TakeErrors.
    m_subscription = Log::SubscribeAnyThread([this](const std::string& text, const std::string&, LogType type) {
      std::lock_guard lock(m_mutex);
      if (type == LogType::Error) m_errors.push_back(text);
    });
  }
  void TearDown() override {
    // The callback captures this, so it must be gone before the fixture is destroyed.
    Log::Unsubscribe(m_subscription);
    Log::SetTerminalOutput(true);
    fs::remove_all(m_dir);
  }
  std::vector<std::string> TakeErrors() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_errors, {});
  }

  fs::path m_dir;
  fs::path m_file;
  std::mutex m_mutex;
  std::vector<std::string> m_errors;
  Log::SubscriptionId m_subscription = 0;
};

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFile) {
  // The explicit length 3 keeps the bytes after the NUL; built from the literal alone, the string
  // would be just "a".
  const std::string withNul("a\0b", 3);
  {
    SettingsStore store(m_file);
    EXPECT_TRUE(store.IsPersistent());
    store.SetString("LANGUAGE_TYPE", "ZH_CN");
    store.SetString("玩家昵称", "小明🐉");
    store.SetString("empty", "");
    store.SetString("nul", withNul);
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    store.SetFloat("SOUND_VOLUME_FACTOR", 0.1f);
    store.SetFloat("negzero", -0.0f);
    store.SetFloat("inf", std::numeric_limits<float>::infinity());
    store.SetFloat("nan", std::nanf(""));
    // Writes are visible before Save.
    EXPECT_EQ(store.GetString("玩家昵称"), "小明🐉");
    ASSERT_TRUE(store.Save().Ok());
  }
  SettingsStore store(m_file);
  EXPECT_EQ(store.GetString("LANGUAGE_TYPE"), "ZH_CN");
  EXPECT_EQ(store.GetString("玩家昵称"), "小明🐉");
  EXPECT_TRUE(store.HasKey("empty"));
  // The non-empty default tells a stored empty string from an absent key.
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString("nul"), withNul);
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store.GetFloat("SOUND_VOLUME_FACTOR"), 0.1f);  // bit-exact, not 0.1 as a double
  // -0.0f == 0.0f is true, so only the sign bit shows that the sign survived.
  EXPECT_TRUE(std::signbit(store.GetFloat("negzero")));
  EXPECT_EQ(store.GetFloat("inf"), std::numeric_limits<float>::infinity());
  // SQLite turns a NaN bound as a double into NULL, so NaN needs its own check. The default 1.0f
  // would show up if the value were treated as missing.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SettingsStoreTest, ReadingAnotherKindGivesTheDefault) {
  SettingsStore store(m_file);
  store.SetInt("int", 5);
  store.SetFloat("float", 2.5f);
  store.SetString("text", "7");
  struct Case {
    const char* key;
    std::string text;
    int32_t integer;
    float real;
  };
  // Each row gives what the three getters must return for one key. "dflt", -1 and -1.0f are the
  // defaults passed below and are never stored, so seeing one proves the fallback was taken.
  const Case cases[] = {
      {"int", "dflt", 5, -1.0f},
      {"float", "dflt", -1, 2.5f},
      {"text", "7", -1, -1.0f},  // a number stored as text is still text
      {"missing", "dflt", -1, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetString(c.key, "dflt"), c.text);
    EXPECT_EQ(store.GetInt(c.key, -1), c.integer);
    EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.real);
  }
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetInt("missing"), 0);
  store.SetString("int", "now text");  // a later write of another kind replaces the value
  EXPECT_EQ(store.GetInt("int", -1), -1);
  EXPECT_EQ(store.GetString("int"), "now text");
}

TEST_F(SettingsStoreTest, OnlySavedChangesSurviveReopening) {
  {
    SettingsStore store(m_file);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    ASSERT_TRUE(store.Save().Ok());
    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.Save().Ok());
    ASSERT_TRUE(store.Save().Ok());  // nothing to commit is fine
    // Nothing saves after this point, so the destructor drops these writes: the reopened store
    // reads b as 2, not 20.
    store.SetInt("b", 20);
    store.SetInt("unsaved", 9);
    store.DeleteKey("never-there");
  }
  {
    SettingsStore store(m_file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    EXPECT_FALSE(store.HasKey("unsaved"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.Save().Ok());
  }
  SettingsStore store(m_file);
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_TRUE(TakeErrors().empty());
  // Closing a store removes its journal: it leaves the one file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_file.parent_path())) names.push_back(entry.path().filename());
  EXPECT_THAT(names, ::testing::ElementsAre("settings.sqlite"));
}

void Overwrite(const fs::path& file, std::streamoff at, const std::string& bytes) {
  // Opening with both in and out keeps the existing content, so only the bytes from the given
  // offset change. A plain output stream would empty the file first.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SettingsStoreTest, CorruptFilesAreReportedOnceAndRecreated) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& file);
  };
  // The third case damages bytes 12388 to 15387, which lie inside the one 4096-byte block from
  // 12288 to 16383, leaving the file's start and size intact.
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "garbage"; }},
      {"header overwritten", [](const fs::path& f) { Overwrite(f, 0, std::string(100, '\xff')); }},
      {"page in the middle scribbled", [](const fs::path& f) { Overwrite(f, 4096 * 3 + 100, std::string(3000, '\x5a')); }},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2 + 100); }},
      {"foreign table of the same name",
       [](const fs::path& f) {
         // The result is a healthy SQLite database whose settings table has the wrong columns, so
         // opening it succeeds and only the table's shape gives it away.
         fs::remove(f);
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a ".corrupt" file from the previous case would satisfy the existence check
    // below.
    fs::remove_all(m_dir);
    {
      SettingsStore store(m_file);
      // 400 values of 200 bytes make at least 80000 bytes, enough for the damaged offsets to fall
      // inside the file.
      for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
      ASSERT_TRUE(store.Save().Ok());
    }
    c.damage(m_file);
    {
      SettingsStore store(m_file);
      std::vector<std::string> errors = TakeErrors();
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_THAT(errors[0], HasSubstr(m_file.string()));
      EXPECT_THAT(errors[0], HasSubstr("corrupt"));
      EXPECT_TRUE(store.IsPersistent());
      // key1 was saved before the damage, so its absence shows that the replacement starts empty.
      EXPECT_FALSE(store.HasKey("key1"));
      store.SetString("after", "恢复");
      ASSERT_TRUE(store.Save().Ok());
    }
    EXPECT_TRUE(fs::exists(m_file.string() + ".corrupt"));
    SettingsStore store(m_file);
    EXPECT_EQ(store.GetString("after"), "恢复");
    EXPECT_TRUE(TakeErrors().empty());
  }
}

TEST_F(SettingsStoreTest, AnUnusableLocationFallsBackToMemory) {
  fs::create_directories(m_dir);
  // A regular file holding the folder's name makes creating the folder fail, even for root.
  std::ofstream(m_dir / "nested") << "a file where the folder should be";
  SettingsStore store(m_file);
  std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr(m_file.string()));
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("works", 1);
  EXPECT_EQ(store.GetInt("works"), 1);
  EXPECT_TRUE(store.Save().Ok());
}

// Makes a file unwritable even for root (which ignores mode bits): the immutable attribute.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& file) : m_file(file) {
    ::chmod(file.c_str(), 0444);
    // If the file is still writable after chmod, mode bits do not bind this process and the
    // immutable attribute is tried instead.
    if (::access(file.c_str(), W_OK) == 0) m_immutable = SetImmutable(true);
  }
  ~ReadOnlyFile() {
    // The attribute has to go first: an immutable file refuses chmod, and TearDown could not
    // delete it.
    if (m_immutable) SetImmutable(false);
    ::chmod(m_file.c_str(), 0644);
  }
  bool Holds() const { return ::access(m_file.c_str(), W_OK) != 0 || m_immutable; }

 private:
  // Changes only the immutable bit and keeps the file's other flags. Returns false when the file
  // system has no such flags or the process lacks the privilege.
  bool SetImmutable(bool on) {
    int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Skipped when reading the flags failed, since writing back the initial 0 would clear the
    // others.
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  fs::path m_file;
  bool m_immutable = false;
};

TEST_F(SettingsStoreTest, SavingToAReadOnlyFileReportsTheLoss) {
  {
    SettingsStore store(m_file);
    store.SetInt("kept", 1);
    ASSERT_TRUE(store.Save().Ok());
  }
  {
    ReadOnlyFile readOnly(m_file);
    if (!readOnly.Holds()) GTEST_SKIP() << "cannot make a file read-only here";
    // Declared after readOnly, so it is destroyed first and closes while the file is still
    // read-only.
    SettingsStore store(m_file);
    EXPECT_EQ(store.GetInt("kept"), 1);
    store.SetInt("new", 2);
    SettingsResult saved = store.Save();
    EXPECT_FALSE(saved.Ok());
    EXPECT_THAT(saved.error, HasSubstr(m_file.string()));
    EXPECT_FALSE(TakeErrors().empty()) << "the read-only file is reported";
    // The first Save already reported the lost write and cleared it, so this one has nothing to
    // fail on.
    EXPECT_TRUE(store.Save().Ok()) << "nothing new to lose";
  }
  SettingsStore reopened(m_file);
  EXPECT_FALSE(reopened.HasKey("new"));
  EXPECT_EQ(reopened.GetInt("kept"), 1);
}

TEST_F(SettingsStoreTest, AStoredIntegerBeyondThirtyTwoBitsGivesTheDefaultAndOneError) {
  { SettingsStore store(m_file); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
  // SetInt takes an int32_t and cannot store these values, so they are inserted directly.
  // 5000000000 is above the maximum 2147483647, -2147483648 is exactly the minimum and still
  // valid, and -2147483649 is one below it.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO settings VALUES('wide', 1, 5000000000), ('low', 1, -2147483648),"
                         " ('under', 1, -2147483649)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  TakeErrors();

  SettingsStore store(m_file);
  EXPECT_EQ(store.GetInt("low", 7), std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(TakeErrors().empty());
  for (const char* key : {"wide", "under"}) {
    EXPECT_EQ(store.GetInt(key, 7), 7) << key;
    std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u) << key;
    EXPECT_THAT(errors[0], HasSubstr(std::string("\"") + key + "\""));
    EXPECT_THAT(errors[0], HasSubstr("32-bit"));
  }
}

}  // namespace
}  // namespace engine
