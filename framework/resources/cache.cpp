/*
 * Keeps plain texts and small JSON lists in the shared settings store. Get and Set pass straight
 * through; the Json methods read the stored text, parse it as an array and work on its objects,
 * and JsonSet writes the whole array back. Nothing is held in memory here, so each call sees the
 * store as it is.
 */
#include "framework/resources/cache.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/json_text.h"
#include "engine/settings/settings_store.h"
#include "framework/core/game_logger.h"
#include "framework/resources/json_util.h"

namespace {

constexpr std::string_view EMPTY_LIST = "[]";

// The stored list; nullopt (with one error) for a malformed one. Text that does not start
// like a list is the empty list: it was never written by JsonSet.
std::optional<nlohmann::json> StoredList(std::string_view cacheKey) {
  std::string json = engine::SettingsStore::Shared().GetString(cacheKey, EMPTY_LIST);
  // The empty test must come first, because front() on an empty string is undefined.
  if (json.empty() || json.front() != '[') return nlohmann::json::array();
  engine::Outcome<nlohmann::json> parsed = engine::ParseJson(json, {}, cacheKey);
  if (!parsed || !parsed->is_array()) {
    GameLogger::LogError("Cache stored list is malformed, key: " + std::string(cacheKey) + ", " +
                         (parsed ? std::string("not an array") : parsed.Error()));
    return std::nullopt;
  }
  return std::move(parsed).Value();
}

}  // namespace

std::string Cache::Get(std::string_view cacheKey, std::string_view defaultValue) {
  return engine::SettingsStore::Shared().GetString(cacheKey, defaultValue);
}

void Cache::Set(std::string_view cacheKey, std::string_view value) { engine::SettingsStore::Shared().SetString(cacheKey, value); }

std::string Cache::JsonGet(std::string_view cacheKey, std::string_view jsonKey, std::string_view defaultValue) {
  std::optional<nlohmann::json> list = StoredList(cacheKey);
  if (!list) return std::string(defaultValue);
  // With [{"a":"1"},{"a":"2","b":"3"}] the key "a" gives "1" and "b" gives "3"; elements that are
  // not objects are passed over.
  for (const nlohmann::json& element : *list)
    if (element.is_object())
      if (auto it = element.find(jsonKey); it != element.end()) return JsonUtil::TextOf(*it);
  return std::string(defaultValue);
}

void Cache::JsonSet(std::string_view cacheKey, std::string_view jsonKey, std::string_view value) {
  // A malformed list has logged its error by now and counts as empty, so the write below replaces
  // it.
  nlohmann::json list = StoredList(cacheKey).value_or(nlohmann::json::array());
  bool found = false;
  for (nlohmann::json& element : list) {
    if (element.is_object() && element.contains(jsonKey)) {
      element[std::string(jsonKey)] = std::string(value);
      found = true;
      // Stopping at the first match changes the same object that JsonGet reads; later objects with
      // the key keep their values.
      break;
    }
  }
  if (!found) list.push_back(nlohmann::json::object({{std::string(jsonKey), std::string(value)}}));
  engine::SettingsStore::Shared().SetString(cacheKey, engine::DumpJson(list));
}

void Cache::JsonClear(std::string_view cacheKey) { engine::SettingsStore::Shared().SetString(cacheKey, EMPTY_LIST); }
