#pragma once
// The key-value settings store: text, 32-bit integer and 32-bit float values under UTF-8 text
// keys, kept in one SQLite file in the writable data folder.
//
// Writes are visible to reads at once and become durable when Save() commits them; a crash
// or kill after Save() returns loses nothing, one before it loses the writes since the last
// Save(). A file that is not a readable database is reported once through engine::Log (an
// error naming the file), moved aside to "<file>.corrupt" and replaced by an empty store,
// so a damaged file never stops the client.
//
// Each key holds one value of one kind. A read of another kind returns the caller's default,
// as the engine's settings convention has it: GetString of a key set with SetInt yields the
// default, not "5"; SetFloat over an int key replaces it with a float.
//
// Meant for the main thread; every call takes the store's lock, so a call from another thread
// is safe too.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct [[nodiscard]] SettingsResult {
  std::string error;  // empty on success; names the file and SQLite's reason
  bool Ok() const { return error.empty(); }
};

class SettingsStore {
 public:
  // The file the process-wide store uses inside the writable data folder.
  static constexpr std::string_view FILE_NAME = "settings.sqlite";

  // The store in DataPaths::Current().writable, opened on first use, never destroyed.
  static SettingsStore& Shared();
  // The shared store if something opened it already, else null (nothing to save then).
  static SettingsStore* SharedIfOpen();

  // Opens or creates file (its folder is created). Never fails: when the file cannot be
  // opened or recreated the error is logged and the store lives in memory for this run.
  explicit SettingsStore(std::filesystem::path file);
  ~SettingsStore();  // uncommitted writes are discarded, as in a crash

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);

  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // A stored integer outside the 32-bit range gives the default and logs one error.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);

  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits every write since the last Save to disk. Fails, naming the file and the reason,
  // when the commit fails or when any write since the last Save could not be made (a
  // read-only file, a full disk): those writes are not stored.
  SettingsResult Save();

  const std::filesystem::path& File() const { return m_file; }
  // False when the store fell back to memory because its file was unusable.
  bool IsPersistent() const { return m_persistent; }

 private:
  enum class Kind { Text, Int, Float };
  struct Statements;

  // False with reason (and corrupt when the file itself is unusable) when it cannot be used.
  bool OpenFile(std::string& reason, bool& corrupt);
  void OpenInMemory();
  bool BeginWrite(std::string_view key);
  void Close();
  void Recover(std::string_view reason);
  bool Prepare();
  void Put(std::string_view key, Kind kind, std::string_view text, int64_t integer, double real);
  // Positions m_statements->get on key's row; false when absent or on error.
  bool Find(std::string_view key);
  // Handles a failed step: corruption recovers the store, anything else is logged.
  void Failed(int code, std::string_view action, std::string_view key);
  std::string Describe(int code) const;

  std::mutex m_mutex;
  std::filesystem::path m_file;
  sqlite3* m_db = nullptr;
  std::unique_ptr<Statements> m_statements;
  bool m_persistent = false;
  bool m_inTransaction = false;
  std::string m_lostWrite;  // the first write that failed since the last Save
};

}  // namespace engine
