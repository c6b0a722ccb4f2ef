// Settings reads and saves beside the same work done with raw SQLite prepared statements.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/settings/settings_store.h"

namespace {

namespace fs = std::filesystem;

// Google Benchmark may call a row several times while it settles the iteration count, so each call
// drops a leftover file of the same name. The process id in the folder name keeps two runs at once
// apart. Removing a missing file is not an error here.
fs::path BenchFile(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("settings_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / name;
  fs::remove(file);
  return file;
}

void BM_StoreGetInt(benchmark::State& state) {
  fs::path file = BenchFile("store.sqlite");
  engine::SettingsStore store(file);
  for (int i = 0; i < 1000; ++i) store.SetInt("key" + std::to_string(i), i);
  (void)store.Save();
  std::string key = "key500";
  // The key string is built before the loop, so its allocation stays out of the timing.
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key));
  fs::remove_all(file.parent_path());
}

void BM_RawSqliteGetInt(benchmark::State& state) {
  fs::path file = BenchFile("raw.sqlite");
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The same locking the store uses, so the ratio is the cost of the store itself.
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE t(key TEXT PRIMARY KEY, kind INTEGER, value); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1, 1, ?2)", -1, &put, nullptr);
  for (int i = 0; i < 1000; ++i) {
    std::string key = "key" + std::to_string(i);
    // SQLITE_TRANSIENT makes SQLite copy the text, because key is destroyed at the end of each
    // pass.
    sqlite3_bind_text(put, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(put, 2, i);
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  // Ends the transaction opened by BEGIN in the setup string, so the 1000 inserts share one
  // commit.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT kind, value FROM t WHERE key = ?1", -1, &get, nullptr);
  std::string key = "key500";
  for (auto _ : state) {
    // SQLITE_STATIC avoids a copy; key outlives the statement's use of it.
    sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_step(get);
    // Result columns count from 0, so 1 is value, while bound parameters count from 1.
    benchmark::DoNotOptimize(sqlite3_column_int(get, 1));
    // A stepped statement must be reset before it can be bound again.
    sqlite3_reset(get);
  }
  // sqlite3_close refuses with SQLITE_BUSY while a statement is still open.
  sqlite3_finalize(get);
  sqlite3_close(db);
  fs::remove_all(file.parent_path());
}

// One changed value committed to disk: dominated by fsync, so the peer is a bare
// write + fsync of a small file in the same folder.
void BM_StoreSetIntAndSave(benchmark::State& state) {
  fs::path file = BenchFile("save.sqlite");
  engine::SettingsStore store(file);
  int value = 0;
  for (auto _ : state) {
    // The number changes on each pass, so Save has a new value to write.
    store.SetInt("SOUND_VOLUME_FACTOR", ++value);
    benchmark::DoNotOptimize(store.Save().Ok());
  }
  fs::remove_all(file.parent_path());
}

void BM_WriteAndFsync(benchmark::State& state) {
  fs::path file = BenchFile("plain.bin");
  FILE* out = std::fopen(file.c_str(), "w");
  int value = 0;
  for (auto _ : state) {
    ++value;
    // Going back to the start overwrites the same bytes, so the file doesn't grow with the
    // iterations.
    std::rewind(out);
    std::fwrite(&value, sizeof value, 1, out);
    // fsync covers what the kernel holds, so the stdio buffer has to be handed over first.
    std::fflush(out);
    benchmark::DoNotOptimize(::fsync(fileno(out)));
  }
  std::fclose(out);
  fs::remove_all(file.parent_path());
}

BENCHMARK(BM_StoreGetInt);
BENCHMARK(BM_RawSqliteGetInt);
BENCHMARK(BM_StoreSetIntAndSave);
BENCHMARK(BM_WriteAndFsync);

}  // namespace

BENCHMARK_MAIN();
