/*
 * Holds the non-template part of the settings access: error messages shared by the typed getters
 * and setters, plus deleting and saving, all on one shared store.
 */
#include "framework/resources/prefs_tools.h"

#include "framework/core/game_logger.h"

void PrefsTools::MissingKey(std::string_view key) { engine::Log::Error("PlayerPerfs不存在key：" + std::string(key)); }

void PrefsTools::Unsupported() { engine::Log::Error("存储类型PlayerPrefs不支持！"); }

void PrefsTools::DeleteKey(std::string_view key) {
  engine::SettingsStore& store = engine::SettingsStore::Shared();
  // Checked first so that a mistyped key is logged instead of passing unnoticed.
  if (!store.HasKey(key)) {
    MissingKey(key);
    return;
  }
  store.DeleteKey(key);
}

void PrefsTools::DeleteAll() { engine::SettingsStore::Shared().DeleteAll(); }

void PrefsTools::Save() {
  GameLogger::LogCyan("保存数据到PlayerPrefs");
  engine::SettingsResult saved = engine::SettingsStore::Shared().Save();
  // The log is the only sign of failure, as callers get no result.
  if (!saved.Ok()) GameLogger::LogError("PlayerPrefs save failed: " + saved.error);
}
