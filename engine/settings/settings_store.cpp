#include "engine/settings/settings_store.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/data_paths.h"

namespace engine {
namespace {

// Rollback journal rather than WAL: one database file plus a journal that is emptied after
// each commit (WAL would keep -wal and -shm growing beside a store that is never closed), and
// with synchronous=FULL a commit is on disk when COMMIT returns. The store is tiny, so WAL's
// speed buys nothing. Exclusive locking keeps the file lock between statements: reads skip
// the lock calls (about 10x faster) and a second client cannot write the same file.
constexpr const char* SETUP_SQL =
    "PRAGMA journal_mode=DELETE;"
    "PRAGMA synchronous=FULL;"
    "PRAGMA locking_mode=EXCLUSIVE;"
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"  // 0 text, 1 int, 2 float
    " value);";

constexpr int BUSY_TIMEOUT_MS = 2000;

// Keys and values are bound as SQLITE_STATIC: every statement is reset before the call that
// bound them returns, so SQLite never reads the caller's bytes later.

constexpr std::string_view READING = "reading";

bool IsCorruption(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

struct SettingsStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;

  ~Statements() {
    for (sqlite3_stmt* stmt : {get, put, remove, removeAll}) sqlite3_finalize(stmt);
  }
};

namespace {
std::atomic<SettingsStore*> s_shared{nullptr};
}  // namespace

SettingsStore& SettingsStore::Shared() {
  static SettingsStore* store = [] {
    auto* opened = new SettingsStore(DataPaths::Current().writable / std::string(FILE_NAME));
    s_shared.store(opened, std::memory_order_release);
    return opened;
  }();
  return *store;
}

SettingsStore* SettingsStore::SharedIfOpen() { return s_shared.load(std::memory_order_acquire); }

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {
  std::lock_guard lock(m_mutex);
  std::string reason;
  bool corrupt = false;
  if (OpenFile(reason, corrupt)) return;
  if (corrupt) {
    Recover(reason);
    return;
  }
  Log::Error("settings store " + m_file.string() + " cannot be opened (" + reason +
             "); settings are kept in memory for this run");
  OpenInMemory();
}

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::OpenFile(std::string& reason, bool& corrupt) {
  corrupt = false;
  std::error_code ec;
  std::filesystem::create_directories(m_file.parent_path(), ec);
  if (ec) {
    reason = "creating its folder failed: " + ec.message();
    return false;
  }
  int code = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    reason = Describe(code);
    Close();
    return false;
  }
  sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MS);
  // quick_check reads every page, so damage anywhere is found now rather than by a later read.
  sqlite3_stmt* check = nullptr;
  code = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(check);
    if (code == SQLITE_ROW) {
      const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!verdict || std::string_view(verdict) != "ok") {
        reason = std::string("integrity check: ") + (verdict ? verdict : "no verdict");
        corrupt = true;
      }
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(check);
  if (!corrupt && code != SQLITE_OK) {
    reason = Describe(code);
    corrupt = IsCorruption(code);
  }
  if (reason.empty()) {
    code = sqlite3_exec(m_db, SETUP_SQL, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      reason = Describe(code);
      corrupt = IsCorruption(code);
    }
  }
  if (reason.empty() && !Prepare()) {
    // A database of some other shape under our name is as unusable as a damaged one.
    reason = std::string("unexpected contents: ") + sqlite3_errmsg(m_db);
    corrupt = true;
  }
  if (!reason.empty()) {
    Close();
    return false;
  }
  m_persistent = true;
  // SQLite falls back to reading a file it may not write; every Save would then fail.
  if (sqlite3_db_readonly(m_db, "main") == 1)
    Log::Error("settings store " + m_file.string() + " is read-only; changes will not be saved");
  return true;
}

void SettingsStore::OpenInMemory() {
  m_persistent = false;
  if (sqlite3_open(":memory:", &m_db) != SQLITE_OK ||
      sqlite3_exec(m_db, SETUP_SQL, nullptr, nullptr, nullptr) != SQLITE_OK || !Prepare())
    throw std::runtime_error("in-memory settings store failed: " + std::string(sqlite3_errmsg(m_db)));
}

bool SettingsStore::Prepare() {
  auto statements = std::make_unique<Statements>();
  auto One = [&](const char* sql, sqlite3_stmt** into) {
    return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, into, nullptr) == SQLITE_OK;
  };
  if (!One("SELECT kind, value FROM settings WHERE key = ?1", &statements->get) ||
      !One("INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
           &statements->put) ||
      !One("DELETE FROM settings WHERE key = ?1", &statements->remove) ||
      !One("DELETE FROM settings", &statements->removeAll))
    return false;
  m_statements = std::move(statements);
  return true;
}

void SettingsStore::Close() {
  m_statements.reset();
  if (m_db) sqlite3_close_v2(m_db);  // an open transaction is rolled back
  m_db = nullptr;
  m_inTransaction = false;
}

void SettingsStore::Recover(std::string_view reason) {
  Close();
  std::filesystem::path aside = m_file;
  aside += ".corrupt";
  std::error_code ec;
  std::filesystem::rename(m_file, aside, ec);
  if (ec) std::filesystem::remove(m_file, ec);
  // A journal left by the damaged file must not be played back into the new one.
  std::filesystem::path journal = m_file;
  journal += "-journal";
  std::filesystem::remove(journal, ec);

  std::string retryReason;
  bool corrupt = false;
  if (OpenFile(retryReason, corrupt)) {
    Log::Error("settings store " + m_file.string() + " is corrupt (" + std::string(reason) + "); moved it to " +
               aside.string() + " and started with empty settings");
    return;
  }
  Log::Error("settings store " + m_file.string() + " is corrupt (" + std::string(reason) +
             ") and cannot be recreated (" + retryReason + "); settings are kept in memory for this run");
  OpenInMemory();
}

std::string SettingsStore::Describe(int code) const {
  std::string text = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
  return text + " (SQLite code " + std::to_string(code) + ")";
}

void SettingsStore::Failed(int code, std::string_view action, std::string_view key) {
  std::string reason = Describe(code);
  if (action != READING && m_lostWrite.empty())
    m_lostWrite = std::string(action) + " of key \"" + std::string(key) + "\" failed: " + reason;
  if (IsCorruption(code)) {
    Recover(reason);
    return;
  }
  Log::Error("settings store " + m_file.string() + ": " + std::string(action) + " of key \"" + std::string(key) +
             "\" failed: " + reason);
}

bool SettingsStore::BeginWrite(std::string_view key) {
  if (m_inTransaction) return true;
  int code = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    Failed(code, "starting a write", key);
    return false;
  }
  m_inTransaction = true;
  return true;
}

void SettingsStore::Put(std::string_view key, Kind kind, std::string_view text, int64_t integer, double real) {
  std::lock_guard lock(m_mutex);
  if (!BeginWrite(key)) return;
  sqlite3_stmt* put = m_statements->put;
  sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(put, 2, static_cast<int>(kind));
  switch (kind) {
    case Kind::Text: sqlite3_bind_text(put, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC); break;
    case Kind::Int: sqlite3_bind_int64(put, 3, integer); break;
    // SQLite stores NaN as NULL; the kind column still says float, and NULL reads back as NaN.
    case Kind::Float: sqlite3_bind_double(put, 3, real); break;
  }
  int code = sqlite3_step(put);
  sqlite3_reset(put);
  sqlite3_clear_bindings(put);
  if (code != SQLITE_DONE) Failed(code, "writing", key);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Put(key, Kind::Text, value, 0, 0); }
void SettingsStore::SetInt(std::string_view key, int32_t value) { Put(key, Kind::Int, {}, value, 0); }
void SettingsStore::SetFloat(std::string_view key, float value) { Put(key, Kind::Float, {}, 0, value); }

bool SettingsStore::Find(std::string_view key) {
  sqlite3_stmt* get = m_statements->get;
  sqlite3_reset(get);
  sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int code = sqlite3_step(get);
  if (code == SQLITE_ROW) return true;
  sqlite3_reset(get);
  if (code != SQLITE_DONE) Failed(code, READING, key);
  return false;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(m_mutex);
  std::string value(defaultValue);
  if (Find(key)) {
    sqlite3_stmt* get = m_statements->get;
    if (sqlite3_column_int(get, 0) == static_cast<int>(Kind::Text)) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 1));
      value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(get, 1)));
    }
    sqlite3_reset(get);
  }
  return value;
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) {
  std::lock_guard lock(m_mutex);
  int32_t value = defaultValue;
  if (Find(key)) {
    sqlite3_stmt* get = m_statements->get;
    if (sqlite3_column_int(get, 0) == static_cast<int>(Kind::Int)) {
      // The file may come from another writer; a wider value is refused rather than cut.
      int64_t stored = sqlite3_column_int64(get, 1);
      if (stored >= INT32_MIN && stored <= INT32_MAX) {
        value = static_cast<int32_t>(stored);
      } else {
        Log::Error("settings store " + m_file.string() + ": key \"" + std::string(key) + "\" holds " +
                   std::to_string(stored) + ", which does not fit a 32-bit int; the default is used");
      }
    }
    sqlite3_reset(get);
  }
  return value;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(m_mutex);
  float value = defaultValue;
  if (Find(key)) {
    sqlite3_stmt* get = m_statements->get;
    if (sqlite3_column_int(get, 0) == static_cast<int>(Kind::Float)) {
      value = sqlite3_column_type(get, 1) == SQLITE_NULL ? std::nanf("")
                                                         : static_cast<float>(sqlite3_column_double(get, 1));
    }
    sqlite3_reset(get);
  }
  return value;
}

bool SettingsStore::HasKey(std::string_view key) {
  std::lock_guard lock(m_mutex);
  bool found = Find(key);
  sqlite3_reset(m_statements->get);
  return found;
}

void SettingsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(m_mutex);
  if (!BeginWrite(key)) return;
  sqlite3_stmt* remove = m_statements->remove;
  sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int code = sqlite3_step(remove);
  sqlite3_reset(remove);
  if (code != SQLITE_DONE) Failed(code, "deleting", key);
}

void SettingsStore::DeleteAll() {
  std::lock_guard lock(m_mutex);
  if (!BeginWrite("*")) return;
  int code = sqlite3_step(m_statements->removeAll);
  sqlite3_reset(m_statements->removeAll);
  if (code != SQLITE_DONE) Failed(code, "deleting", "*");
}

SettingsResult SettingsStore::Save() {
  std::lock_guard lock(m_mutex);
  // A write that failed since the last Save is lost whatever COMMIT does with the rest.
  std::string lost = std::exchange(m_lostWrite, {});
  int code = m_inTransaction ? sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_OK;
  if (code == SQLITE_OK) {
    m_inTransaction = false;
    if (lost.empty()) return {};
    return {"saving settings store " + m_file.string() + " failed: " + lost};
  }
  std::string error = "saving settings store " + m_file.string() + " failed: " + Describe(code);
  // Some failures roll the transaction back on their own; the writes are gone then.
  if (sqlite3_get_autocommit(m_db)) m_inTransaction = false;
  if (IsCorruption(code)) Recover(error);
  return {error};
}

}  // namespace engine
