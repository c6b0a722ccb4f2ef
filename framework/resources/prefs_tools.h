#pragma once
// Typed access to the settings store: text (std::string), 32-bit integer and 32-bit float.
// Other kinds are refused at run time with "存储类型PlayerPrefs不支持！" in the engine log, so
// script bindings that pass any kind get the same answer. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log/log.h"
#include "engine/settings/settings_store.h"

class PrefsTools {
 public:
  template <class T>
  static void Set(std::string_view key, const T& value) {
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    if constexpr (IS_TEXT<T>) {
      store.SetString(key, std::string_view(value));
    } else if constexpr (std::is_same_v<T, int32_t>) {
      store.SetInt(key, value);
    } else if constexpr (std::is_same_v<T, float>) {
      store.SetFloat(key, value);
    } else {
      Unsupported();
    }
  }

  // T's default (the empty text for text), with "PlayerPerfs不存在key：" + key in the engine
  // log, when the key is absent.
  template <class T>
  static T Get(std::string_view key) {
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    if (!store.HasKey(key)) {
      MissingKey(key);
      return T{};
    }
    if constexpr (std::is_same_v<T, std::string>) {
      return store.GetString(key);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return store.GetInt(key);
    } else if constexpr (std::is_same_v<T, float>) {
      return store.GetFloat(key);
    } else {
      Unsupported();
      return T{};
    }
  }

  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Logs "保存数据到PlayerPrefs", then commits the store; a failed commit is logged with its reason.
  static void Save();

 private:
  template <class T>
  static constexpr bool IS_TEXT = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                                  std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>;
  static void MissingKey(std::string_view key);
  static void Unsupported();
};
